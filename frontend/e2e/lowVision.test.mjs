// The page as a player with low vision meets it: a library of 800 profiles walked by Tab with each
// focus ring whole, the window zoomed to 200 %, search fields that show their focus, selection
// that forced colours keep, and tooltips that Escape dismisses and that sit in their landmark.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { WINDOW_SIZES } from "./support/axe.mjs";
import { keepPicture, screenshot } from "./support/browser.mjs";
import { manySettings } from "./support/configFiles.mjs";
import { focusOn } from "./support/focus.mjs";
import { bandAround, contrast, pixelsAround, rgbOf, sameColour } from "./support/pixels.mjs";
import { profileRecord, stateDocument } from "./support/stateDocument.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld({ sponsor: "ok", bepinex: true });

const LIBRARY = 800;
const ZOOMED = { width: 512, height: 320 }; // 1024x640 at 200 %
const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });
const sections = (page) => page.getByRole("navigation", { name: "Game sections" });

const libraryName = (i) => `Profile ${String(i).padStart(4, "0")}`;
const library = (count) =>
  Array.from({ length: count }, (_, i) => profileRecord(`valheim-${i}`, "valheim", libraryName(i)));

/** A BepInEx profile with two plugins and their configuration files (searchable), written under the host's data folder. */
const CONFIGURED = profileRecord("valheim-configured", "valheim", "Configured", {
  runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
  settings: { isolated: true },
});
async function writeConfigured(dataDir) {
  const bepinex = join(dataDir, "profiles", "valheim", CONFIGURED.id, "BepInEx");
  await mkdir(join(bepinex, "core"), { recursive: true });
  await writeFile(join(bepinex, "core", "BepInEx.Preloader.dll"), "MZ preloader");
  await writeFile(join(bepinex, "core", "BepInEx.dll"), "MZ core");
  await mkdir(join(bepinex, "config"), { recursive: true });
  for (const name of ["Alpha", "Beta"]) {
    await mkdir(join(bepinex, "plugins", `Author-${name}`), { recursive: true });
    await writeFile(join(bepinex, "plugins", `Author-${name}`, `${name}.dll`), "MZ plugin");
    await writeFile(join(bepinex, "config", `com.author.${name.toLowerCase()}.cfg`), manySettings(60));
  }
}

async function openValheim(page) {
  await rail(page).getByRole("button", { name: "Valheim" }).click();
  await page.getByRole("region", { name: "Game installation" }).getByText("Steam", { exact: false }).waitFor();
}

/** Opens the configured profile from its card, on its Configuration tab. */
async function openConfiguration(page) {
  await page.getByRole("button", { name: "Open Configured" }).click();
  await page
    .getByRole("navigation", { name: "Profile sections" })
    .getByRole("button", { name: "Configuration" })
    .click();
}

/** Where the focus is in the library: the card's place in the list and the control's name. */
const focusInLibrary = (page) =>
  page.evaluate(() => {
    const focused = document.activeElement;
    const item = focused?.closest('[role="listitem"]');
    return {
      place: Number(item?.getAttribute("aria-posinset") ?? 0),
      control: focused?.getAttribute("aria-label") ?? focused?.textContent?.trim().slice(0, 5),
    };
  });

/** Whether every row of the library but the last holds as many cards as its grid has columns. */
const gridLaidOut = (page) => () =>
  page.evaluate(() => {
    const rows = [...document.querySelectorAll(".profile-library .profile-grid")];
    return rows.every(
      (row, i) =>
        (i === rows.length - 1 && row.closest("[data-key]").nextElementSibling === null) ||
        row.children.length === getComputedStyle(row).gridTemplateColumns.split(" ").length,
    );
  });

/** The share of the band where the focused element's outline is drawn that shows the outline's colour. */
async function ringShown(page) {
  const ring = await page.evaluate(() => {
    const focused = document.activeElement;
    focused.scrollIntoView({ block: "center" });
    const style = getComputedStyle(focused);
    const { x, y, width, height } = focused.getBoundingClientRect();
    return {
      box: { x, y, width, height },
      colour: style.outlineColor,
      offset: Number.parseFloat(style.outlineOffset),
      width: Number.parseFloat(style.outlineWidth),
    };
  });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  const pixels = await pixelsAround(page, ring.box, ring.offset + ring.width + 2);
  const band = bandAround(ring.box, ring.offset, ring.offset + ring.width);
  const colour = rgbOf(ring.colour);
  return band.filter(([x, y]) => sameColour(pixels.at(x, y), colour)).length / band.length;
}

describe("a library of 800 profiles", () => {
  it("mounts the cards near the view and the focus, and Tab walks them in order with whole focus rings", async () => {
    const machine = await world.machine("library", { valheim: "6001" });
    const state = stateDocument({ profiles: library(LIBRARY) });
    await world.withHost({ machine, state, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await page.goto(host.url);
      await openValheim(page);
      await sections(page).getByRole("button", { name: "Profiles" }).click();
      const list = page.getByRole("list", { name: "Profiles" });
      await list.getByRole("listitem").first().waitFor();
      assert.equal(await page.locator(".count-chip").first().textContent(), String(LIBRARY));
      assert.equal(await list.getByRole("listitem").first().getAttribute("aria-setsize"), String(LIBRARY));
      const mounted = await page.locator(".profile-card").count();
      assert.ok(mounted < 100, `${mounted} of ${LIBRARY} cards mounted`);

      // Tab from the first card down past the first screen: every card in turn, each ring whole.
      await focusOn(page.getByRole("button", { name: `Open ${libraryName(0)}` }));
      let last = 1;
      while (last < 21) {
        await page.keyboard.press("Tab");
        const { place } = await focusInLibrary(page);
        assert.ok(place === last || place === last + 1, `Tab went from card ${last} to card ${place}`);
        last = place;
      }
      assert.deepEqual(await focusInLibrary(page), { place: 21, control: "Open " });
      for (const size of [
        { width: 1024, height: 640 },
        { width: 1440, height: 900 },
      ]) {
        await page.setViewportSize(size);
        await until(gridLaidOut(page), `the grid laid out at ${size.width}x${size.height}`);
        const shown = await ringShown(page);
        assert.ok(shown > 0.9, `${Math.round(shown * 100)} % of the ring drawn at ${size.width}x${size.height}`);
      }
      await page.setViewportSize({ width: 1024, height: 640 });
      await until(gridLaidOut(page), "the grid laid out again at 1024x640");
      assert.deepEqual(await focusInLibrary(page), { place: 21, control: "Open " }, "the focus kept through new rows");
      await page.keyboard.press("Shift+Tab");
      assert.equal((await focusInLibrary(page)).place, 20);
      await screenshot(page, "low-vision-library-focus");

      // Scrolled to the end and back by Tab: the focused card stayed in the page.
      await page.keyboard.press("Tab");
      await page.evaluate(() => {
        const area = document.querySelector(".app-main");
        area.scrollTop = area.scrollHeight;
      });
      await list.locator(`[aria-posinset="${LIBRARY}"]`).waitFor();
      assert.equal((await focusInLibrary(page)).place, 21);
      await page.keyboard.press("Tab");
      await until(async () => (await focusInLibrary(page)).place === 21, "the next control of card 21");
      assert.ok(await page.evaluate(() => document.activeElement.getBoundingClientRect().top > 0));
      assert.ok((await page.locator(".profile-card").count()) < 100);
    });
  });
});

describe("the window zoomed to 200 % at 1024x640", () => {
  it("reflows without sideways scrolling, leaves the work most of the height and names every control", async () => {
    const machine = await world.machine("zoom", { valheim: "6001" });
    const state = stateDocument({ profiles: [CONFIGURED, ...library(11)] });
    await world.withHost({ machine, state }, async ({ host }) => {
      await writeConfigured(host.dataDir);
      // Chromium's own emulation of the zoom: half the CSS pixels, each drawn twice as large.
      const context = await world.browser.newContext({ viewport: ZOOMED, deviceScaleFactor: 2 });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      try {
        await page.goto(host.url);
        await page.getByRole("button", { name: /^Local/ }).waitFor();
        const views = [
          ["home", () => page.getByRole("heading", { name: "Home", level: 1 }).waitFor()],
          ["Valheim overview", () => openValheim(page)],
          [
            "Valheim profiles",
            async () => {
              await sections(page).getByRole("button", { name: "Profiles" }).click();
              await page.getByRole("list", { name: "Profiles" }).getByRole("listitem").first().waitFor();
            },
          ],
          [
            "a profile's configuration",
            async () => {
              await openConfiguration(page);
              await page.getByRole("group", { name: "Configuration files" }).getByRole("button").first().waitFor();
              // The focused search field is drawn in view, over the editor's action row, and the frame stays put.
              const search = page.getByRole("searchbox", { name: "Search settings" });
              await focusOn(search);
              const shown = await search.evaluate((field) => {
                const box = field.getBoundingClientRect();
                const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
                return { hit: hit === field, frameScrolled: document.scrollingElement.scrollTop };
              });
              assert.deepEqual(shown, { hit: true, frameScrolled: 0 });
            },
          ],
        ];
        for (const [name, open] of views) {
          await open();
          await page.locator(".sponsor-banner").waitFor();
          const layout = await page.evaluate(() => {
            const main = document.querySelector(".app-main");
            return {
              sideways: document.documentElement.scrollWidth - window.innerWidth,
              areaSideways: main.scrollWidth - main.clientWidth,
              share: main.getBoundingClientRect().height / window.innerHeight,
            };
          });
          assert.ok(
            layout.sideways <= 0 && layout.areaSideways <= 0,
            `${name} scrolls sideways: ${JSON.stringify(layout)}`,
          );
          assert.ok(layout.share >= 0.55, `${name} leaves the work ${Math.round(layout.share * 100)} % of the height`);
          await screenshot(page, `low-vision-zoom-${name.replaceAll(/\W+/g, "-")}`, [ZOOMED]);
        }
        assert.deepEqual(errors, []);
      } finally {
        await context.close();
      }
    });
  });
});

describe("focus, selection and tooltips", () => {
  it("rings a focused search field at 3:1 or more against the same pixels unfocused", async () => {
    const machine = await world.machine("search", { valheim: "6001" });
    const state = stateDocument({ profiles: [CONFIGURED] });
    await world.withHost({ machine, state, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await writeConfigured(host.dataDir);
      await page.goto(host.url);
      await openValheim(page);
      const searches = [
        [
          "discover",
          async () => {
            await sections(page).getByRole("button", { name: "Discover" }).click();
            return page.getByRole("searchbox", { name: "Search Valheim mods, packs, and tools" });
          },
        ],
        [
          "configuration",
          async () => {
            await sections(page).getByRole("button", { name: "Profiles" }).click();
            await openConfiguration(page);
            return page.getByRole("searchbox", { name: "Search settings" });
          },
        ],
      ];
      for (const [name, open] of searches) {
        const field = await open();
        await field.waitFor();
        const frame = field.locator("xpath=ancestor::label[1]");
        const box = await frame.boundingBox();
        const before = await pixelsAround(page, box, 8);
        await focusOn(field);
        const after = await pixelsAround(page, box, 8);
        // At least a line two pixels wide around the field turns 3:1 or more from what it was.
        let changed = 0;
        for (let y = after.top; y < after.top + after.height; y++)
          for (let x = after.left; x < after.left + after.width; x++)
            if (contrast(before.at(x, y), after.at(x, y)) >= 3) changed++;
        const line = 2 * 2 * (box.width + box.height);
        assert.ok(changed >= 0.9 * line, `${name}: ${changed} pixels changed by 3:1 or more, a ring is ${line}`);
        await screenshot(page, `low-vision-search-focus-${name}`);
      }
    });
  });

  it("keeps the selected tab, filter, file, plugin and rail game marked under forced colours", async () => {
    const machine = await world.machine("forced", { valheim: "6001", kenshi: { mods: [] } });
    const state = stateDocument({ profiles: [CONFIGURED] });
    await world.withHost({ machine, state, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await writeConfigured(host.dataDir);
      await page.emulateMedia({ forcedColors: "active" });
      await page.goto(host.url);
      await openValheim(page);
      await page.mouse.move(0, 0);
      const selectedItem = rgbOf(
        await page.evaluate(() => {
          const probe = document.createElement("div");
          probe.style.background = "SelectedItem";
          document.body.append(probe);
          const colour = getComputedStyle(probe).backgroundColor;
          probe.remove();
          return colour;
        }),
      );
      /** Pixels in the system's selection colour in and around (`margin`) an element. */
      const marked = async (locator, beside = 0) => {
        const box = await locator.boundingBox();
        const pixels = await pixelsAround(page, { ...box, x: box.x - beside, width: box.width + 2 * beside }, 0);
        let count = 0;
        for (let y = pixels.top; y < pixels.top + pixels.height; y++)
          for (let x = pixels.left; x < pixels.left + pixels.width; x++)
            if (sameColour(pixels.at(x, y), selectedItem, 8)) count++;
        return count;
      };
      const cases = [
        [
          "section tab",
          async () => {
            await sections(page).getByRole("button", { name: "Discover" }).click();
            return [
              sections(page).getByRole("button", { name: "Discover" }),
              sections(page).getByRole("button", { name: "Overview" }),
            ];
          },
        ],
        [
          "filter chip",
          async () => {
            const filters = page.getByRole("group", { name: "Discovery filters" });
            return [filters.getByRole("button", { name: "Mods" }), filters.getByRole("button", { name: "Packs" })];
          },
        ],
        [
          "configuration file",
          async () => {
            await sections(page).getByRole("button", { name: "Profiles" }).click();
            await openConfiguration(page);
            const files = page.getByRole("group", { name: "Configuration files" }).getByRole("button");
            await files.nth(1).waitFor();
            await until(
              async () => (await files.first().getAttribute("aria-pressed")) === "true",
              "the first file chosen",
            );
            return [files.first(), files.nth(1)];
          },
        ],
        [
          "plugin row",
          async () => {
            await page
              .getByRole("navigation", { name: "Profile sections" })
              .getByRole("button", { name: "Mods" })
              .click();
            const [alpha, beta] = ["Author-Alpha", "Author-Beta"].map((name) =>
              page.locator(".plugin-row", { hasText: name }),
            );
            await alpha.locator(".plugin-select").click();
            await until(
              async () => (await alpha.locator(".plugin-select").getAttribute("aria-pressed")) === "true",
              "the first plugin selected",
            );
            return [alpha, beta];
          },
        ],
        [
          "rail game",
          async () => [
            rail(page).getByRole("button", { name: "Valheim" }),
            rail(page).getByRole("button", { name: "Kenshi" }),
          ],
        ],
      ];
      for (const [name, open] of cases) {
        const [selected, other] = await open();
        await page.mouse.move(0, 0);
        // The rail's mark stands beside the game's picture.
        const beside = name === "rail game" ? 20 : 0;
        const [on, off] = [await marked(selected, beside), await marked(other, beside)];
        assert.ok(on >= 100 && off === 0, `${name}: ${on} pixels in the selection colour, ${off} on the one beside it`);
        // axe reads the page's own colours, which forced colours replace: a picture only.
        await keepPicture(page, `low-vision-forced-colours-${name.replaceAll(" ", "-")}`);
      }
      // The selected plugin row with its focus ring, at both window sizes, with and without forced colours.
      await page.keyboard.press("Tab");
      await page.keyboard.press("Shift+Tab");
      const select = page.locator(".plugin-row.selected .plugin-select");
      await until(() => select.evaluate((button) => button.matches(":focus-visible")), "the selected row focused");
      for (const forcedColors of ["active", "none"]) {
        await page.emulateMedia({ forcedColors });
        for (const size of WINDOW_SIZES) {
          await page.setViewportSize(size);
          // The switch of colours fades in: the picture waits for the fades to end.
          await page.evaluate(() => Promise.all(document.getAnimations().map((fade) => fade.finished)));
          await keepPicture(page, `low-vision-plugin-focus-${forcedColors}-${size.width}`);
        }
      }
    });
  });

  it("draws the focused rail button's tooltip in the rail, and Escape dismisses it with the focus kept", async () => {
    const machine = await world.machine("tooltip", { valheim: "6001" });
    await world.withHost({ machine, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await page.goto(host.url);
      await openValheim(page);
      // By keyboard, from the game above it.
      await page.mouse.move(600, 300);
      await focusOn(rail(page).getByRole("button", { name: "Kenshi" }));
      await page.keyboard.press("Tab");
      const tip = rail(page).getByRole("tooltip");
      await tip.waitFor();
      await page.locator(".tooltip.visible").waitFor();
      assert.equal(await tip.textContent(), "Valheim");
      await screenshot(page, "low-vision-rail-tooltip");
      await page.keyboard.press("Escape");
      await tip.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Valheim");
    });
  });
});
