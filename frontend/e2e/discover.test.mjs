// The catalog browser against loopback stand-ins of the maker's API, the database and the release
// storage: notices, tiles, the tool listing page with its write-up, gallery and versions.
import assert from "node:assert/strict";
import { request as httpsRequest } from "node:https";
import { after, before, describe, it } from "node:test";
import { untilSaid } from "./support/announcer.mjs";
import { launchBrowser, newPage, screenshot } from "./support/browser.mjs";
import { startDatabase, startMakerApi, startStorage } from "./support/catalog.mjs";
import { focusOn } from "./support/focus.mjs";
import { shownNow } from "./support/inView.mjs";
import { unreachableOrigin } from "./support/maker.mjs";
import { startStaticServer } from "./support/static.mjs";
import { until } from "./support/until.mjs";

let browser;
let server;
let maker;
let database;
let storage;
before(async () => {
  [browser, server, maker, database, storage] = await Promise.all([
    launchBrowser(),
    startStaticServer({ variant: "dist-e2e" }),
    startMakerApi(),
    startDatabase(),
    startStorage(),
  ]);
});
after(async () => {
  await browser?.close();
  await Promise.all([server?.stop(), maker?.stop(), database?.stop(), storage?.stop()]);
});

const liveOrigins = () => ({
  maker: maker.origin,
  database: database.origin,
  databaseKey: database.key,
  storage: storage.origin,
});

/** The test build in an ordinary browser, its outside origins set as the test host would set them. */
async function openDiscover(origins, run, { width = 1280 } = {}) {
  const { page, context, errors } = await newPage(browser, { width });
  await page.addInitScript((settings) => {
    window.__TALLOWBOX_TEST__ = { pageSettings: { origins: settings } };
  }, origins);
  try {
    await page.goto(server.url);
    await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Valheim" }).click();
    await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Discover" }).click();
    await page.getByRole("heading", { name: "Discover mods and packs" }).waitFor();
    await run(page);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
}

const filter = (page, name) => page.getByRole("group", { name: "Discovery filters" }).getByRole("button", { name });
const tile = (page, name) => page.getByRole("article", { name });

function fetchWithCa(url, ca) {
  return new Promise((resolve, reject) => {
    httpsRequest(url, { ca }, (response) => {
      let body = "";
      response.on("data", (chunk) => (body += chunk));
      response.on("end", () => resolve({ status: response.statusCode, body }));
    })
      .on("error", reject)
      .end();
  });
}

describe("Discover", () => {
  it("shows merged mods and packs, searches without marks, and filters by kind", async () => {
    await openDiscover(liveOrigins(), async (page) => {
      await tile(page, "Better Archery").waitFor();
      assert.equal(
        await page
          .getByRole("group", { name: "Discovery filters" })
          .getByRole("button", { pressed: true })
          .textContent(),
        "Mods",
      );
      const names = await page.locator(".catalog-tile-name").allTextContents();
      assert.deepEqual(names, ["Better Archery", "Smörgåsbord"]);
      assert.match(await tile(page, "Better Archery").textContent(), /Valheim · Mod · 1\.2\.0/);
      const download = tile(page, "Better Archery").getByRole("link", { name: "Download" });
      const href = await download.getAttribute("href");
      assert.equal(href, `${storage.origin}/valheim/mods/Better%20Archery%201.2.0.zip`);
      assert.deepEqual(await fetchWithCa(href, storage.ca), {
        status: 200,
        body: "release file /valheim/mods/Better Archery 1.2.0.zip",
      });
      await page.locator(".catalog-grid").scrollIntoViewIfNeeded();
      await screenshot(page, "discover-mods");

      await page.getByRole("searchbox").fill("smorgas");
      assert.deepEqual(await page.locator(".catalog-tile-name").allTextContents(), ["Smörgåsbord"]);
      await page.getByRole("searchbox").fill("nothing like this");
      await page.getByText("Nothing published matches this search.").waitFor();

      await page.getByRole("searchbox").fill("");
      await filter(page, "Packs").click();
      await tile(page, "Viking Pack").waitFor();
      await page.locator(".catalog-grid").scrollIntoViewIfNeeded();
      await screenshot(page, "discover-packs");
      await filter(page, "Tools & Libs").click();
      await tile(page, "Jotunn").waitFor();
      assert.deepEqual(await page.locator(".catalog-tile-name").allTextContents(), ["Jotunn", "Sneaky Tool"]);
      assert.equal(
        await tile(page, "Sneaky Tool").getByText("The public download address is not configured yet.").count(),
        1,
      );
      assert.equal(await tile(page, "Sneaky Tool").getByRole("link").count(), 0);
      await page.locator(".catalog-grid").scrollIntoViewIfNeeded();
      await screenshot(page, "discover-tools");

      const catalogQueries = database.state.requests.map((r) => r.search);
      assert.ok(
        catalogQueries.every((search) => search.startsWith("?select=id%2Cgame_id%2Ckind")),
        catalogQueries.join("\n"),
      );
    });
  });

  it("opens a tool listing with its write-up, gallery lightbox, versions and facts", async () => {
    await openDiscover(liveOrigins(), async (page) => {
      await filter(page, "Tools & Libs").click();
      await tile(page, "Jotunn").getByRole("button", { name: "Open project" }).click();
      await page.locator(".listing-header .listing-name", { hasText: "Jotunn" }).waitFor();
      const about = page.locator(".project-description");
      // The write-up's own "# Jotunn" sits below the listing's name; the game's name stays the one h1.
      await about.locator("h3", { hasText: "Jotunn" }).waitFor();
      assert.equal(await page.locator("h1").count(), 1);
      // Its headings stay below the "About" section's title in size.
      const fontSizes = (all) => all.map((element) => Number.parseFloat(getComputedStyle(element).fontSize));
      const [titleSize] = await page.getByRole("region", { name: "About" }).locator("h2").evaluateAll(fontSizes);
      const headingSizes = await about.locator("h3, h4").evaluateAll(fontSizes);
      assert.equal(headingSizes.length, 2);
      for (const size of headingSizes)
        assert.ok(size < titleSize, `a write-up heading of ${size}px under a ${titleSize}px section title`);
      assert.equal(await about.locator("strong").first().textContent(), "modding library");
      assert.equal(await about.locator("ul ul li").textContent(), "nested recipes");
      assert.equal(await about.locator("table td .md-ink-mint").textContent(), "ready");
      assert.equal(await about.locator("a.md-link").getAttribute("href"), "https://docs.example/jotunn?a=1&b=2");
      assert.equal(await about.locator("a").count(), 1, "the app-relative link stays text");
      assert.equal(await about.locator("script").count(), 0);
      assert.match(await about.textContent(), /<script>window.__pwned = true<\/script>/);
      assert.equal(await page.evaluate(() => window.__pwned), undefined);
      assert.equal(
        await about.locator("img.md-image").getAttribute("src"),
        "/assets/listings/jotunn/gallery-plugins.png",
      );

      const primary = page.locator(".listing-actions").getByRole("link", { name: "Download" });
      assert.equal(await primary.getAttribute("href"), `${storage.origin}/valheim/tools/Jotunn%202.20.0.zip`);
      const versions = page.getByRole("region", { name: "Versions" });
      await versions.getByText(/^stable · (Mar 4, 2026|4 Mar 2026)$/).waitFor();
      await versions.getByText("stable · soon").waitFor();
      const facts = page.getByRole("complementary", { name: "Listing facts" });
      for (const text of ["Client and server", "BepInExPack Valheim", "Valheim Modding", "Owner"])
        await facts.getByText(text, { exact: true }).waitFor();
      await facts.getByRole("button", { name: "View source" }).waitFor();
      assert.equal(await facts.getByRole("button", { name: "Issues / support" }).count(), 0);
      await screenshot(page, "listing-jotunn");
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        // From the listing's name down into its write-up, clear of the update banner.
        await page.evaluate(() => {
          const floor = document.querySelector(".update-banner")?.getBoundingClientRect().bottom ?? 0;
          document
            .querySelector(".app-main")
            .scrollBy(0, document.querySelector(".listing-header").getBoundingClientRect().top - floor - 12);
        });
        await screenshot(page, `listing-jotunn-${width}x${height}`);
      }
      await page.setViewportSize({ width: 1280, height: 800 });

      const thumbs = page.getByRole("region", { name: "Gallery" }).getByRole("button");
      assert.deepEqual(await thumbs.evaluateAll((all) => all.map((b) => b.getAttribute("aria-label"))), [
        "View The console",
        "View Banner",
      ]);
      await thumbs.first().click();
      const dialog = page.getByRole("dialog", { name: "The console" });
      await dialog.waitFor();
      await screenshot(page, "listing-lightbox");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await thumbs.nth(1).click();
      await page
        .getByRole("dialog", { name: "Banner" })
        .getByRole("button", { name: "Close gallery image" })
        .click({ position: { x: 5, y: 5 } });
      await page.getByRole("dialog").waitFor({ state: "detached" });

      await page.getByRole("button", { name: "Back to Tools & Libs" }).click();
      await tile(page, "Sneaky Tool").getByRole("button", { name: "Open project" }).click();
      await page.getByText("No write-up is published for this listing yet.").waitFor();
      await page.locator(".listing-actions").getByText("The public download address is not configured yet.").waitFor();
      assert.equal(await page.locator(".listing-actions a").count(), 0);
      await screenshot(page, "listing-unconfigured-download");
    });
  });

  it("opens a mod's release page refreshed from the catalog", async () => {
    await openDiscover(liveOrigins(), async (page) => {
      await tile(page, "Smörgåsbord").getByRole("button", { name: "Open project" }).click();
      await page.getByText("Published catalog release").waitFor();
      await page.getByRole("region", { name: "About" }).getByText("Every food you wanted.").waitFor();
      await page.getByRole("complementary", { name: "Listing facts" }).getByText("Mod", { exact: true }).waitFor();
      await screenshot(page, "release-page");
      await page.getByRole("button", { name: "Back to Mods" }).click();
      await tile(page, "Better Archery").waitFor();
    });
  });

  it("by keyboard: says the counts, names each Open project, and opens a project on its name", async () => {
    await openDiscover(
      liveOrigins(),
      async (page) => {
        await untilSaid(page, "2 listings shown.");
        const search = page.getByRole("searchbox");
        await focusOn(search);
        await page.keyboard.type("smorgas");
        await untilSaid(page, "1 listing matches this search.");
        await page.keyboard.type(" and nothing else");
        await untilSaid(page, "No listings found.");
        await search.fill("");
        await untilSaid(page, "2 listings shown.");

        const opens = await page
          .locator(".catalog-open")
          .evaluateAll((all) => all.map((b) => b.getAttribute("aria-label")));
        assert.deepEqual(opens, ["Open project: Better Archery", "Open project: Smörgåsbord"]);
        const onName = async (name) => {
          const heading = page.getByRole("heading", { name, exact: true, level: 2 });
          await until(() => heading.evaluate((element) => element === document.activeElement), `the focus on ${name}`);
          assert.equal(await heading.getAttribute("tabindex"), "-1");
          assert.equal(await heading.evaluate(shownNow), true, `${name} in view`);
        };
        // A release page, shown at once, and a listing page, which loads first.
        await focusOn(page.getByRole("button", { name: "Open project: Smörgåsbord" }));
        await page.keyboard.press("Enter");
        await onName("Smörgåsbord");
        await screenshot(page, "discover-release-focus");
        await page.getByRole("button", { name: "Back to Mods" }).click();
        await filter(page, "Tools & Libs").click();
        await focusOn(page.getByRole("button", { name: "Open project: Jotunn" }));
        await page.keyboard.press("Enter");
        await page.getByRole("region", { name: "Versions" }).waitFor();
        await onName("Jotunn");
        await screenshot(page, "discover-listing-focus");
      },
      { width: 1024 },
    );
  });

  const notices = [
    [
      "offline",
      async () => ({
        maker: await unreachableOrigin(),
        database: await unreachableOrigin(),
        databaseKey: database.key,
        storage: storage.origin,
      }),
      "Browse is offline",
      "Could not reach tallowbox listings right now. Local mods still work.",
    ],
    [
      "unconfigured",
      async () => ({
        maker: await unreachableOrigin(),
        database: database.origin,
        databaseKey: "",
        storage: storage.origin,
      }),
      "Browse is not set up yet",
      "Local mods still work. Discover listings will appear when this install is connected.",
    ],
    [
      "error",
      async () => {
        maker.state.mode = "down";
        database.state.mode = "down";
        return liveOrigins();
      },
      "Could not load listings",
      "Nothing is shown until listings load successfully.",
    ],
  ];
  for (const [name, origins, title, text] of notices) {
    it(`shows the ${name} notice`, async () => {
      try {
        await openDiscover(await origins(), async (page) => {
          await page.getByText(title).waitFor();
          await page.getByText(text).scrollIntoViewIfNeeded();
          await screenshot(page, `discover-${name}`);
        });
      } finally {
        maker.state.mode = "ok";
        database.state.mode = "ok";
      }
    });
  }

  it("fits a narrow window with the listing in one column", async () => {
    await openDiscover(
      liveOrigins(),
      async (page) => {
        await filter(page, "Tools & Libs").click();
        await tile(page, "Jotunn").getByRole("button", { name: "Open project" }).click();
        await page.locator(".listing-header .listing-name", { hasText: "Jotunn" }).waitFor();
        await screenshot(page, "listing-narrow");
      },
      { width: 860 },
    );
  });
});
