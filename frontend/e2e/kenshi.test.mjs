// The Kenshi profile view against the test host and a fixture Kenshi folder: mod folder installs,
// the load-order editor with the profile's mods.cfg checked on disk, outside edits, and Play.
import assert from "node:assert/strict";
import { access, mkdir, readdir, readFile, rename, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { kenshiLaunch, makeKenshiMod } from "./support/fixtures.mjs";
import { focusOn } from "./support/focus.mjs";
import { holdCommand } from "./support/holdCommand.mjs";
import { endKenshi, KENSHI_APP_ID, steamArgs } from "./support/steamWorld.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

// The page reads every profile's mods.cfg every four seconds; this leaves room for one round.
const POLL_BOUND_MS = 6000;

const world = browserWorld({ sponsor: "ok" });

/**
 * A Linux Steam machine with Kenshi (holding `mods`) in its second library, on a test host; `steam`
 * adds makeSteamWorld's options.
 */
async function withKenshi(name, mods, run, steam = {}) {
  const machine = await world.machine(name, { kenshi: { mods }, ...steam });
  await world.withHost({ machine, viewport: { width: 1280, height: 900 } }, ({ host, page }) =>
    run({ host, page, game: machine.kenshi, root: machine.home, machine }),
  );
}

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );

/** What the stand-in Kenshi noted of its start: it may be running a moment before it writes that down. */
async function startedKenshi(game) {
  await until(async () => (await kenshiLaunch(game)) !== null, "the stand-in game's start");
  return kenshiLaunch(game);
}
const readState = async (host) => JSON.parse(await readFile(host.stateFile, "utf8"));
const lines = (text) =>
  text
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter(Boolean);
const profileCfg = (host, id) => join(host.dataDir, "profiles", "kenshi", id, "mods.cfg");
const readCfg = async (host, id) =>
  (await exists(profileCfg(host, id))) ? lines(await readFile(profileCfg(host, id), "utf8")) : null;
const shownOrder = (page) => page.locator(".load-order-name").allTextContents();
const sameList = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const playButton = (page, name) => page.locator(".profile-header").getByRole("button", { name, exact: true });

/** Opens the Kenshi workspace once its installation is connected, and its profile creation form. */
async function openCreateForm(page, host) {
  await page.goto(host.url);
  await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Kenshi" }).click();
  await page.getByRole("region", { name: "Game installation" }).getByText("Steam", { exact: false }).waitFor();
  await page.getByRole("button", { name: "Profiles" }).click();
  await page.getByRole("button", { name: "New profile" }).click();
}

async function createProfile(page, host, name, runtime = "vanilla") {
  await openCreateForm(page, host);
  await page.getByLabel("Profile name").fill(name);
  await page.getByLabel("Runtime").selectOption(runtime);
  await page.getByRole("button", { name: "Create profile" }).click();
  await page.getByRole("heading", { name, exact: true }).waitFor();
}

const readdirOrEmpty = (folder) => readdir(folder).catch(() => []);
const profileId = async (host, name) => (await readState(host)).profiles.find((p) => p.name === name).id;

describe("Kenshi mod folder install", () => {
  it("copies the folder into the shared mods and adds its module to the profile", async () => {
    await withKenshi("install", [], async ({ host, page, game, root }) => {
      const source = await makeKenshiMod(join(root, "downloads"), "Walls");
      await createProfile(page, host, "Builders");
      const id = await profileId(host, "Builders");
      await page.getByText("No mods in this profile’s enable list yet.", { exact: false }).waitFor();
      await screenshot(page, "kenshi-profile-empty");

      await page.getByRole("button", { name: "Add mods" }).click();
      await page.getByRole("heading", { name: "Add mods" }).waitFor();
      await screenshot(page, "kenshi-add-panel");
      await host.queuePicker([source]);
      await page.getByRole("button", { name: "Install mod from folder" }).click();
      await page
        .getByText(
          "Installed Walls. Added Walls.mod to this profile’s enable list. Play applies that list when you launch.",
          { exact: true },
        )
        .waitFor();
      assert.deepEqual(await shownOrder(page), ["Walls.mod"]);
      assert.equal(await exists(join(game, "mods", "Walls", "Walls.mod")), true);
      assert.deepEqual(await readCfg(host, id), ["Walls.mod"]);
      await page.getByText("Kenshi · Vanilla Kenshi · 1 mod", { exact: false }).waitFor();
      // The installed list (inspected again after the install) shows it as part of the profile.
      await page.getByRole("region", { name: "Installed mods" }).getByText("In enable list").waitFor();
      await until(
        async () => sameList((await readState(host)).profiles[0].loadOrder, ["Walls.mod"]),
        "the stored load order",
      );
      await screenshot(page, "kenshi-profile-installed");
    });
  });
});

describe("Kenshi installed mods at scale", () => {
  it("mounts only the rows in view of 400 installed mods, and Tab walks them without leaving the list", async () => {
    const mods = Array.from({ length: 400 }, (_, i) => `Mod${String(i).padStart(3, "0")}`);
    await withKenshi("many", mods, async ({ host, page }) => {
      // The new profile's enable list is answered late, as a busy machine may answer it.
      const listRead = await holdCommand(page, "read_kenshi_profile_mods_cfg");
      await createProfile(page, host, "Hoarder");
      const list = page.getByRole("list", { name: "Installed mods" });
      const rows = list.getByRole("listitem");
      await rows.first().getByText("Mod000.mod", { exact: false }).waitFor();
      await until(async () => listRead.isHeld(), "the held read of the enable list");
      assert.equal(await rows.first().getAttribute("aria-setsize"), "400");
      assert.ok((await rows.count()) < 60, `${await rows.count()} rows mounted`);

      const focusedRow = () =>
        page.evaluate(() => document.activeElement?.closest("[role=listitem]")?.getAttribute("aria-posinset") ?? null);
      // The walk is asked for while the list is still being read: it starts once the rows offer
      // Add to profile, from the first row, and not from wherever the focus was before.
      const started = focusOn(rows.first().getByRole("button", { name: "Add to profile" }));
      listRead.release();
      await started;
      for (let row = 2; row <= 40; row++) {
        await page.keyboard.press("Tab");
        const reached = await focusedRow();
        assert.equal(reached, String(row), `Tab from row ${row - 1} went to ${reached ?? "outside the list"}`);
      }
      assert.ok((await rows.count()) < 60, `${await rows.count()} rows mounted after the walk`);
    });
  });
});

describe("Kenshi pack profile and Mods tab", () => {
  it("creates a profile from a pack folder in the pack's order, and lists the installed mods", async () => {
    await withKenshi("pack", ["Alpha"], async ({ host, page, game, root }) => {
      const pack = join(root, "downloads", "Caravan");
      for (const name of ["Roads", "Carts"]) await makeKenshiMod(pack, name);
      await writeFile(join(pack, "mods.cfg"), "Carts.mod\nRoads.mod\n");
      await openCreateForm(page, host);
      await page.getByLabel("Profile name").fill("Caravan");
      await host.queuePicker([pack]);
      await page.getByRole("button", { name: "Install pack from folder" }).click();
      await page.getByRole("heading", { name: "Caravan", exact: true }).waitFor();
      await until(
        async () => sameList(await shownOrder(page), ["Carts.mod", "Roads.mod"]),
        "the pack's order in the view",
      );
      const id = await profileId(host, "Caravan");
      assert.deepEqual(await readCfg(host, id), ["Carts.mod", "Roads.mod"]);
      assert.equal(await exists(join(game, "mods", "Roads", "Roads.mod")), true);
      await screenshot(page, "kenshi-pack-profile");

      // The workspace's Mods tab lists what the installation holds, without a profile to add to.
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Mods" }).click();
      await page.getByText("Open a profile, then use + Add mods to install a folder or browse Discover.").waitFor();
      const installed = page.getByRole("region", { name: "Installed mods" });
      await installed.getByText("Roads.mod · Native folder").waitFor();
      assert.equal(await installed.getByText("Installed", { exact: true }).count(), 3);
      await screenshot(page, "kenshi-mods-tab");
    });
  });

  it("records no profile when a folder is not a pack, as Valheim does", async () => {
    await withKenshi("not-a-pack", ["Alpha"], async ({ host, page, root }) => {
      const notAPack = join(root, "downloads", "Screenshots");
      await mkdir(join(notAPack, "March"), { recursive: true });
      await writeFile(join(notAPack, "March", "shot.png"), "PNG");
      await openCreateForm(page, host);
      await page.getByLabel("Profile name").fill("Caravan");
      await host.queuePicker([notAPack]);
      await page.getByRole("button", { name: "Install pack from folder" }).click();
      await page
        .getByRole("alert")
        .getByText("That pack has no mod subfolders with .mod files.", { exact: false })
        .waitFor();
      // The form stays for another try; nothing of a profile was kept.
      assert.equal(await page.getByLabel("Profile name").inputValue(), "Caravan");
      assert.deepEqual((await readState(host)).profiles, []);
      assert.deepEqual(await readdirOrEmpty(join(host.dataDir, "profiles", "kenshi")), []);
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).first().waitFor();
      assert.equal(await page.getByRole("button", { name: "Open Caravan" }).count(), 0);
    });
  });
});

describe("Kenshi load order", () => {
  it("reorders by drag and arrows, and every change writes the whole list", async () => {
    await withKenshi("order", ["Alpha", "Beta", "Gamma"], async ({ host, page }) => {
      await createProfile(page, host, "Order");
      const id = await profileId(host, "Order");
      const installed = page.getByRole("region", { name: "Installed mods" });
      for (const name of ["Alpha", "Beta", "Gamma"]) {
        await installed
          .getByRole("listitem")
          .filter({ hasText: `${name}.mod` })
          .getByRole("button", { name: "Add to profile" })
          .click();
        await installed
          .getByRole("listitem")
          .filter({ hasText: `${name}.mod` })
          .getByText("In enable list")
          .waitFor();
      }
      // A change is done when the file holds the new list and the page shows it, no longer saving.
      const ondisk = async (expected, what) => {
        await until(async () => sameList(await readCfg(host, id), expected), what);
        await until(async () => sameList(await shownOrder(page), expected), `${what} on the page`);
        await page.getByText("Enabled on Play · saving…").first().waitFor({ state: "detached" });
      };
      await ondisk(["Alpha.mod", "Beta.mod", "Gamma.mod"], "the appended modules");
      assert.equal(await page.getByRole("button", { name: "Move Alpha.mod up" }).isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Move Gamma.mod down" }).isDisabled(), true);
      await screenshot(page, "kenshi-load-order");

      // Drag Gamma by its grip onto the first row.
      await drag(page, "Gamma.mod", async () => {
        const top = await page.locator(".load-order-row").first().boundingBox();
        await page.mouse.move(top.x + top.width / 2, top.y + top.height / 2, { steps: 8 });
      });
      await ondisk(["Gamma.mod", "Alpha.mod", "Beta.mod"], "Gamma dragged to the top");

      // An arrow keeps the focus on the moved mod: its same arrow, or the other one at an end.
      const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
      await page.getByRole("button", { name: "Move Gamma.mod down" }).click();
      await ondisk(["Alpha.mod", "Gamma.mod", "Beta.mod"], "Gamma moved down");
      await until(async () => (await focused()) === "Move Gamma.mod down", "the focus on Gamma's arrow");
      await page.getByRole("button", { name: "Move Beta.mod up" }).click();
      await ondisk(["Alpha.mod", "Beta.mod", "Gamma.mod"], "Beta moved up");
      await until(async () => (await focused()) === "Move Beta.mod up", "the focus on Beta's arrow");
      await page.keyboard.press("Enter");
      await ondisk(["Beta.mod", "Alpha.mod", "Gamma.mod"], "Beta moved to the top by key");
      await until(async () => (await focused()) === "Move Beta.mod down", "the focus on Beta's other arrow at the top");
      await page.getByRole("button", { name: "Move Alpha.mod up" }).click();
      await ondisk(["Alpha.mod", "Beta.mod", "Gamma.mod"], "Alpha back on top");

      // The grip moves its mod with the arrow keys, keeps the focus and says where the mod went.
      const moved = page.getByRole("region", { name: "Load order" }).getByRole("status");
      await focusOn(page.getByRole("button", { name: "Drag Alpha.mod to reorder" }));
      await page.keyboard.press("ArrowDown");
      await ondisk(["Beta.mod", "Alpha.mod", "Gamma.mod"], "Alpha moved down by its grip");
      await until(async () => (await focused()) === "Drag Alpha.mod to reorder", "the focus on Alpha's grip");
      assert.equal(await moved.textContent(), "Moved Alpha.mod to position 2 of 3.");
      await page.keyboard.press("ArrowUp");
      await ondisk(["Alpha.mod", "Beta.mod", "Gamma.mod"], "Alpha back on top by its grip");
      await until(async () => (await focused()) === "Drag Alpha.mod to reorder", "the focus on Alpha's grip again");
      assert.equal(await moved.textContent(), "Moved Alpha.mod to position 1 of 3.");

      // Released outside every row: the last row the pointer passed over takes it.
      await drag(page, "Alpha.mod", async () => {
        const last = await page.locator(".load-order-row").last().boundingBox();
        await page.mouse.move(last.x + last.width / 2, last.y + last.height / 2, { steps: 8 });
        await page.mouse.move(last.x + last.width / 2, last.y + last.height + 40, { steps: 8 });
      });
      await ondisk(["Beta.mod", "Gamma.mod", "Alpha.mod"], "Alpha dropped below the list");

      await page.getByRole("button", { name: "Remove Gamma.mod from load order" }).click();
      await ondisk(["Beta.mod", "Alpha.mod"], "Gamma removed");
      // The removed row's place goes on with the row that took it, as Tab would have.
      await until(async () => (await focused()) === "Drag Alpha.mod to reorder", "the focus on the next row's grip");
      await until(
        async () => sameList((await readState(host)).profiles[0].loadOrder, ["Beta.mod", "Alpha.mod"]),
        "the stored load order",
      );
      await installed
        .getByRole("listitem")
        .filter({ hasText: "Gamma.mod" })
        .getByRole("button", { name: "Add to profile" })
        .waitFor();
      await page.getByText("1 other folder is on the shared install", { exact: false }).waitFor();
      await screenshot(page, "kenshi-load-order-edited");
    });
  });

  it("shows an edit of the profile's mods.cfg on disk within one poll", async () => {
    await withKenshi("outside", ["Alpha", "Beta"], async ({ host, page }) => {
      await createProfile(page, host, "Outside");
      const id = await profileId(host, "Outside");
      await page.getByText("No mods in this profile’s enable list yet.", { exact: false }).waitFor();
      await mkdir(dirname(profileCfg(host, id)), { recursive: true });
      await writeFile(profileCfg(host, id), "Beta.mod\r\n\r\nAlpha.mod\r\n");
      await page.locator(".load-order-name").nth(1).getByText("Alpha.mod").waitFor({ timeout: POLL_BOUND_MS });
      assert.deepEqual(await shownOrder(page), ["Beta.mod", "Alpha.mod"]);
      await page.getByText("Kenshi · Vanilla Kenshi · 2 mods", { exact: false }).waitFor();
      const stored = (await readState(host)).profiles[0];
      assert.deepEqual(stored.loadOrder, ["Beta.mod", "Alpha.mod"]);
      assert.deepEqual(stored.mods, [
        { packageId: "Beta.mod", versionId: "local" },
        { packageId: "Alpha.mod", versionId: "local" },
      ]);
    });
  });
});

describe("Kenshi load order with the player's comment lines", () => {
  it("shows and counts only the modules, and a move by the page keeps the comment lines in the file", async () => {
    await withKenshi("comments", ["Alpha", "Beta"], async ({ host, page }) => {
      await createProfile(page, host, "Notes");
      const id = await profileId(host, "Notes");
      await page.getByText("No mods in this profile’s enable list yet.", { exact: false }).waitFor();
      // As an editor that saves "UTF-8 with BOM" leaves it, with a disabled mod noted in its place.
      await mkdir(dirname(profileCfg(host, id)), { recursive: true });
      await writeFile(profileCfg(host, id), "\uFEFF# my order\r\nAlpha.mod\r\n# disabled: Gamma.mod\r\nBeta.mod\r\n");
      await page.locator(".load-order-name").nth(1).getByText("Beta.mod").waitFor({ timeout: POLL_BOUND_MS });
      assert.deepEqual(await shownOrder(page), ["Alpha.mod", "Beta.mod"]);
      await page.getByText("Kenshi · Vanilla Kenshi · 2 mods", { exact: false }).waitFor();
      await page.getByText("enables on Play (2 mods).", { exact: false }).waitFor();
      assert.deepEqual((await readState(host)).profiles[0].loadOrder, ["Alpha.mod", "Beta.mod"]);
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `kenshi-load-order-comments-${width}x${height}`);
      }

      // By keyboard alone: Beta's grip takes it up; the comments keep their places among the modules.
      const written = async (text, what) => {
        await until(async () => (await readFile(profileCfg(host, id), "utf8")) === text, what);
        await page.getByText("Enabled on Play · saving…").first().waitFor({ state: "detached" });
      };
      await focusOn(page.getByRole("button", { name: "Drag Beta.mod to reorder" }));
      await page.keyboard.press("ArrowUp");
      await written("# my order\nBeta.mod\n# disabled: Gamma.mod\nAlpha.mod\n", "Beta moved up by its grip");
      await until(async () => sameList(await shownOrder(page), ["Beta.mod", "Alpha.mod"]), "the new order shown");
      await until(
        async () => sameList((await readState(host)).profiles[0].loadOrder, ["Beta.mod", "Alpha.mod"]),
        "the stored load order",
      );
      const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label"));
      await until(async () => (await focused()) === "Drag Beta.mod to reorder", "the focus on Beta's grip");
      // At the top its up arrow is off, so the next stop is its down arrow.
      await page.keyboard.press("Tab");
      assert.equal(await focused(), "Move Beta.mod down");
      await page.keyboard.press("Enter");
      await written("# my order\nAlpha.mod\n# disabled: Gamma.mod\nBeta.mod\n", "Beta moved down by its arrow");

      await page.getByRole("button", { name: "Remove Alpha.mod from load order" }).click();
      // The removed mod's place closes up: the note that stood below it now stands above Beta.
      await written("# my order\n# disabled: Gamma.mod\nBeta.mod\n", "Alpha removed");
      await page.getByText("Kenshi · Vanilla Kenshi · 1 mod", { exact: false }).waitFor();
      assert.deepEqual(await shownOrder(page), ["Beta.mod"]);
    });
  });
});

async function drag(page, module, moveAway) {
  const grip = await page.getByRole("button", { name: `Drag ${module} to reorder` }).boundingBox();
  await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
  await page.mouse.down();
  await moveAway();
  await page.mouse.up();
}

describe("Kenshi Play", () => {
  it("applies the profile with the RE_Kenshi switch and follows the started game", async () => {
    await withKenshi("play", ["Alpha"], async ({ host, page, game, machine }) => {
      await createProfile(page, host, "Scripted", "re-kenshi");
      const id = await profileId(host, "Scripted");
      await page
        .getByRole("region", { name: "Installed mods" })
        .getByRole("button", { name: "Add to profile" })
        .click();
      await until(async () => sameList(await readCfg(host, id), ["Alpha.mod"]), "the profile list");
      await playButton(page, "Play").click();
      await playButton(page, "Running").waitFor();
      await page.getByText("Kenshi · RE_Kenshi · 1 mod", { exact: false }).filter({ hasText: "running" }).waitFor();
      const launched = await startedKenshi(game);
      assert.ok(launched, "the stand-in game started");
      assert.equal(launched.args.includes("--norekenshi"), false);
      assert.deepEqual(lines(await readFile(join(game, "data", "mods.cfg"), "utf8")), ["Alpha.mod"]);
      assert.match(await readFile(join(game, "Plugins_x64.cfg"), "utf8"), /^Plugin=RE_Kenshi$/m);
      await screenshot(page, "kenshi-profile-running");

      // The game ends: the next status poll forgets the session.
      await endKenshi(machine);
      await playButton(page, "Play").waitFor();
    });
  });

  it("names a Steam library that vanished, and shows the installation as missing until it is back", async () => {
    await withKenshi("vanished", [], async ({ host, page, game, machine }) => {
      await createProfile(page, host, "Nomad");
      // The library's drive is unmounted: nothing of it is left at its place.
      const library = machine.secondLibrary;
      await rename(library, `${library}.unmounted`);
      await playButton(page, "Play").click();
      const said = `Kenshi's Steam library ${library} is missing, and with it ${game}. If that library is on a drive that is not mounted, mount it; otherwise choose the Kenshi folder again.`;
      await page.getByRole("alert").getByText(said).waitFor();
      assert.equal(await steamArgs(machine), null);

      await page.getByRole("button", { name: "Back to profiles" }).first().click();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Overview" }).click();
      const card = page.getByRole("region", { name: "Game installation" });
      await card.getByRole("button", { name: "Refresh" }).click();
      await card.getByText("Kenshi folder missing").waitFor();
      await card.getByText(`Steam · ${game}`).waitFor();
      assert.equal(await card.locator(".installation-card").getAttribute("data-state"), "invalid");
      await page.getByRole("alert").getByText(said).waitFor();
      await screenshot(page, "kenshi-library-missing");
      // The stored installation stays for when the drive is back.
      assert.equal((await readState(host)).installations[0].path, game);

      await rename(`${library}.unmounted`, library);
      await card.getByRole("button", { name: "Refresh" }).click();
      await card.getByText("Kenshi 1.0.65").waitFor();
      assert.equal(await card.locator(".installation-card").getAttribute("data-state"), "valid");
    });
  });

  it("shows a launch under way on the Play page while the game comes up", async () => {
    await withKenshi(
      "starting",
      [],
      async ({ host, page, game, machine }) => {
        await createProfile(page, host, "Slow Starter");
        await playButton(page, "Play").click();
        await playButton(page, "Launching…").waitFor();
        await until(async () => (await steamArgs(machine)) !== null, "Steam asked to start Kenshi");

        // The Play page knows nothing of the workspace's launch but what the session status says.
        await page
          .getByRole("complementary", { name: "Game navigation" })
          .getByRole("button", { name: "Play" })
          .click();
        const card = page.getByRole("region", { name: "Running sessions" }).locator(".running-session");
        await card.getByText("Kenshi starting via Steam…").waitFor();
        assert.equal(await card.locator("strong").textContent(), "Slow Starter");
        for (const [width, height] of [
          [1440, 900],
          [1024, 640],
        ]) {
          await page.setViewportSize({ width, height });
          await screenshot(page, `kenshi-play-starting-${width}x${height}`);
        }

        await machine.releaseKenshi();
        await card.getByText("Kenshi session via Steam").waitFor();
        assert.ok(await startedKenshi(game), "the stand-in game started");
      },
      { kenshiHeld: true },
    );
  });

  it("starts a vanilla profile with RE_Kenshi switched off", async () => {
    await withKenshi("vanilla", [], async ({ host, page, game, machine }) => {
      await createProfile(page, host, "Plain");
      await playButton(page, "Play").click();
      await playButton(page, "Running").waitFor();
      assert.deepEqual(await steamArgs(machine), ["-applaunch", KENSHI_APP_ID, "--norekenshi"]);
      const launched = await startedKenshi(game);
      assert.deepEqual(launched.args, ["--norekenshi"]);
      assert.doesNotMatch(await readFile(join(game, "Plugins_x64.cfg"), "utf8"), /RE_Kenshi/);
    });
  });
});
