// The page by keyboard alone, at the small window: a Valheim profile made, renamed and played
// without a pointer, the focus on a control or heading after every step (never the page body),
// dialogs that hold the focus while they are open and give it back when they close, and a Kenshi
// load order of a player's size worked below its first screen.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { focusOn } from "./support/focus.mjs";
import { holdCommand } from "./support/holdCommand.mjs";
import { shownNow } from "./support/inView.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld({ sponsor: "ok" });
const SMALL = { width: 1024, height: 640 };
// More Tab stops than any view of these tests has before the control asked for.
const MAX_STOPS = 80;

/** The focused element: its label (or text), its tag, and where it is. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    const body = element === null || element === document.body;
    return {
      body,
      name: body ? "" : (element.getAttribute("aria-label") ?? element.textContent ?? "").trim(),
      tag: body ? "" : element.tagName,
      id: body ? "" : element.id,
      inDialog: !body && element.closest('[role="dialog"]') !== null,
    };
  });

/** The focus once a step has settled: anything but the page body. */
async function focusAfter(page, step) {
  await until(async () => !(await focused(page)).body, `the focus after ${step}`);
  return focused(page);
}

/** Tabs (forward, or back with Shift) to the control named `name`; no stop on the way is the page body. */
async function tabTo(page, name, key = "Tab") {
  for (let stop = 0; stop < MAX_STOPS; stop += 1) {
    await page.keyboard.press(key);
    const now = await focused(page);
    assert.equal(now.body, false, `Tab toward ${name} reached the page body`);
    if (now.name === name) return;
  }
  assert.fail(`${name} is not reachable with Tab`);
}

/** Presses `key` `count` times; every stop stays inside the open dialog. */
async function assertHeldInDialog(page, key, count) {
  for (let press = 0; press < count; press += 1) {
    await page.keyboard.press(key);
    const now = await focused(page);
    assert.ok(now.inDialog, `${key} ${press + 1} left the dialog for ${now.tag} ${now.name}`);
  }
}

const pageBehindIsInert = (page) =>
  page.evaluate(() =>
    [".app-titlebar", ".game-rail", ".app-footer"].every((part) => document.querySelector(part)?.closest("[inert]")),
  );

describe("the page by keyboard", () => {
  it("makes, renames and plays a Valheim profile without a pointer, with the focus kept in the work", async () => {
    const machine = await world.machine("keys", { valheim: "8001" });
    await world.withHost({ machine, viewport: SMALL }, async ({ host, page }) => {
      await page.goto(host.url);
      await page.getByRole("complementary", { name: "Game navigation" }).waitFor();

      // The first stop skips the title bar and the rail.
      await page.keyboard.press("Tab");
      assert.equal((await focused(page)).name, "Skip to content");
      await screenshot(page, "keyboard-skip-link");
      await page.keyboard.press("Enter");
      assert.equal((await focused(page)).id, "content");

      await page.keyboard.press("Tab");
      assert.equal((await focused(page)).body, false, "the next stop is in the area");
      await tabTo(page, "Valheim", "Shift+Tab");
      await page.keyboard.press("Enter");
      await page.getByRole("region", { name: "Game installation" }).getByText("Valheim Build 8001").waitFor();
      await tabTo(page, "Profiles");
      await page.keyboard.press("Enter");
      await tabTo(page, "New profile");
      await page.keyboard.press("Enter");
      assert.equal((await focusAfter(page, "New profile")).tag, "INPUT", "the form starts in its name field");
      await page.keyboard.type("North Shore");

      await tabTo(page, "Create profile");
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "North Shore", level: 1 }).waitFor();
      assert.equal((await focusAfter(page, "Create profile")).name, "North Shore", "the new profile's heading");

      // Rename: the dialog takes the focus, holds it, and Escape gives it back to the menu button.
      await tabTo(page, "More profile actions");
      await page.keyboard.press("Enter");
      await page.getByRole("menu", { name: "Profile actions" }).waitFor();
      await until(async () => {
        if ((await focused(page)).name === "Rename profile") return true;
        await page.keyboard.press("ArrowDown");
        return false;
      }, "Rename profile in the menu");
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Rename profile" });
      await dialog.waitFor();
      const start = await focusAfter(page, "opening the dialog");
      assert.ok(start.inDialog && start.tag === "INPUT", "the dialog starts in its name field");
      assert.ok(await pageBehindIsInert(page), "the page behind the dialog is inert");
      await assertHeldInDialog(page, "Tab", 6);
      await assertHeldInDialog(page, "Shift+Tab", 6);
      await screenshot(page, "keyboard-rename-dialog");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal((await focused(page)).name, "More profile actions");
      assert.equal(await pageBehindIsInert(page), false);

      // The picture dialog starts on the chosen picture and gives the focus back to its button.
      await tabTo(page, "Change profile picture", "Shift+Tab");
      await page.keyboard.press("Enter");
      const pictures = page.getByRole("dialog", { name: "Change profile picture" });
      await pictures.waitFor();
      const chosen = await focusAfter(page, "opening the picture dialog");
      assert.ok(chosen.inDialog && chosen.tag === "INPUT", "the dialog starts on the picture chosen");
      await assertHeldInDialog(page, "Tab", 4);
      await assertHeldInDialog(page, "Shift+Tab", 4);
      await page.keyboard.press("Escape");
      await pictures.waitFor({ state: "detached" });
      assert.equal((await focused(page)).name, "Change profile picture");

      // Back to the list, then Play on the card.
      await tabTo(page, "Back to profiles", "Shift+Tab");
      await page.keyboard.press("Enter");
      await page.getByRole("button", { name: "More actions for North Shore" }).waitFor();
      await focusAfter(page, "Back to profiles");
      await tabTo(page, "Play");
      await page.keyboard.press("Enter");
      await page.locator(".profile-card .badge.running").waitFor();
      const afterPlay = await focusAfter(page, "Play on the card");
      assert.notEqual(afterPlay.name, "", "the focus is on a named control or heading");
      await screenshot(page, "keyboard-card-running");
    });
  });

  it("holds the focus in the delete dialog and returns it to the card's menu button", async () => {
    const machine = await world.machine("dialog", { valheim: "8002" });
    await world.withHost({ machine, viewport: SMALL }, async ({ page, host }) => {
      await page.goto(host.url);
      await page
        .getByRole("complementary", { name: "Game navigation" })
        .getByRole("button", { name: "Valheim" })
        .click();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).first().click();
      await page.getByLabel("Profile name").fill("Doomed");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Doomed", level: 1 }).waitFor();
      await page.getByRole("button", { name: "Back to profiles" }).click();

      const trigger = page.getByRole("button", { name: "More actions for Doomed" });
      await focusOn(trigger);
      await page.keyboard.press("Enter");
      await until(async () => {
        if ((await focused(page)).name === "Delete profile") return true;
        await page.keyboard.press("ArrowDown");
        return false;
      }, "Delete profile in the menu");
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Delete Doomed?" });
      await dialog.waitFor();
      assert.ok((await focusAfter(page, "opening the dialog")).inDialog);
      assert.ok(await pageBehindIsInert(page));
      await assertHeldInDialog(page, "Tab", 8);
      await assertHeldInDialog(page, "Shift+Tab", 8);
      await screenshot(page, "keyboard-delete-dialog");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      assert.equal((await focused(page)).name, "More actions for Doomed");
    });
  });
});

describe("a Kenshi of 300 mods by keyboard", () => {
  const mods = Array.from({ length: 300 }, (_, i) => `Kenshi Mod ${String(i).padStart(3, "0")}`);
  const modules = mods.map((name) => `${name}.mod`);
  const ENABLED = 120;

  /** Where the focus is: its name, its row's place in its list, and whether the area shows it. */
  async function focusNow(page) {
    const now = await page.evaluate(() => {
      const element = document.activeElement;
      if (!element || element === document.body) return { name: "", row: null };
      const row = element.closest("[role=listitem]")?.getAttribute("aria-posinset");
      return { name: element.getAttribute("aria-label") ?? element.textContent.trim(), row: row ? Number(row) : null };
    });
    return { ...now, shown: now.name !== "" && (await page.locator(":focus").evaluate(shownNow)) };
  }
  const lines = (text) =>
    text
      .split(/\r?\n/)
      .map((line) => line.trim())
      .filter(Boolean);

  /** Makes the profile `name` enabling `enabled`, opened again to read them; answers its mods.cfg. */
  async function openProfileEnabling(page, host, name, enabled) {
    await page.goto(host.url);
    await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Kenshi" }).click();
    await page.getByRole("region", { name: "Game installation" }).getByText("Steam", { exact: false }).waitFor();
    await page.getByRole("button", { name: "Profiles" }).click();
    await page.getByRole("button", { name: "New profile" }).click();
    await page.getByLabel("Profile name").fill(name);
    await page.getByRole("button", { name: "Create profile" }).click();
    await page.getByRole("heading", { name, exact: true }).waitFor();
    const { id } = JSON.parse(await readFile(host.stateFile, "utf8")).profiles[0];
    const cfg = join(host.dataDir, "profiles", "kenshi", id, "mods.cfg");
    await mkdir(join(cfg, ".."), { recursive: true });
    await writeFile(cfg, `${enabled.join("\n")}\n`);
    await page.getByRole("button", { name: "Back to profiles" }).click();
    await page.getByRole("button", { name: `Open ${name}` }).click();
    return cfg;
  }

  it("moves a mod below the first screen one place per press, the focus kept on it in view, and Tab reaches every Add to profile in order", async () => {
    const machine = await world.machine("kenshi-keys", { kenshi: { mods } });
    await world.withHost({ machine, viewport: SMALL }, async ({ host, page }) => {
      // The profile enables the first 120 mods.
      const cfg = await openProfileEnabling(page, host, "Long Haul", modules.slice(0, ENABLED));
      const order = page.getByRole("list", { name: "Load order" });
      await order.getByRole("listitem").first().getByText("Kenshi Mod 000.mod").waitFor();
      assert.equal(await order.getByRole("listitem").first().getAttribute("aria-setsize"), String(ENABLED));

      const expected = modules.slice(0, ENABLED);
      const moveDown = (at) => expected.splice(at + 1, 0, ...expected.splice(at, 1));
      const written = async (what) => {
        const want = JSON.stringify(expected);
        await until(async () => JSON.stringify(lines(await readFile(cfg, "utf8"))) === want, what);
        await page.getByText("Enabled on Play · saving…").first().waitFor({ state: "detached" });
      };

      // Mod 030 is well below the first screen; three presses of Enter on its arrow are three moves.
      await page.evaluate(() => {
        document.querySelector(".app-main").scrollTop = 30 * 64;
      });
      const down = page.getByRole("button", { name: "Move Kenshi Mod 030.mod down" });
      await focusOn(down);
      for (let press = 0; press < 3; press += 1) {
        await page.keyboard.press("Enter");
        moveDown(30 + press);
      }
      await written("three moves down by Enter");
      let now = await focusNow(page);
      assert.deepEqual(now, { name: "Move Kenshi Mod 030.mod down", shown: true, row: 34 });

      // The grip: three ArrowDown presses, three moves, and the live line says where the mod went.
      await focusOn(page.getByRole("button", { name: "Drag Kenshi Mod 030.mod to reorder" }));
      for (let press = 0; press < 3; press += 1) {
        await page.keyboard.press("ArrowDown");
        moveDown(33 + press);
      }
      await written("three moves down by the grip");
      now = await focusNow(page);
      assert.deepEqual(now, { name: "Drag Kenshi Mod 030.mod to reorder", shown: true, row: 37 });
      assert.equal(
        await page.getByRole("region", { name: "Load order" }).getByRole("status").textContent(),
        "Moved Kenshi Mod 030.mod to position 37 of 120.",
      );
      await screenshot(page, "keyboard-kenshi-moved");

      // From the last enabled row, Tab goes on to the installed mods not enabled yet, one by one.
      await focusOn(page.getByRole("button", { name: "Remove Kenshi Mod 119.mod from load order" }));
      const installed = page.getByRole("list", { name: "Installed mods" });
      const names = [];
      let row = 0;
      for (let press = 0; press < mods.length - ENABLED; press += 1) {
        await page.keyboard.press("Tab");
        now = await focusNow(page);
        assert.ok(now.row > row && now.shown, `Tab ${press + 1} went to ${JSON.stringify(now)}`);
        row = now.row;
        names.push(now.name);
      }
      assert.deepEqual(
        names,
        modules.slice(ENABLED).map((module) => `Add to profile: ${module}`),
      );
      assert.ok((await installed.getByRole("listitem").count()) < 60, "only the rows near the view are mounted");
      await page.keyboard.press("Tab");
      assert.equal((await focusNow(page)).row, null, "the Tab after the last one leaves the list");
      await page.keyboard.press("Shift+Tab");
      assert.equal((await focusNow(page)).name, "Add to profile: Kenshi Mod 299.mod");
      await screenshot(page, "keyboard-kenshi-add");
    });
  });

  it("keeps the place of a player who adds mods by keyboard while each add is answered late", async () => {
    const machine = await world.machine("kenshi-adds", { kenshi: { mods } });
    await world.withHost({ machine, viewport: SMALL }, async ({ host, page }) => {
      // Row 6 is in the enable list already: its badge holds no control.
      const cfg = await openProfileEnabling(page, host, "Adds", [modules[5]]);
      const installed = page.getByRole("list", { name: "Installed mods" });
      const add = (index) => installed.getByRole("button", { name: `Add to profile: ${modules[index]}` });
      const badge = (index) =>
        installed.getByRole("listitem").filter({ hasText: modules[index] }).getByText("In enable list");
      const scrolled = () => page.evaluate(() => document.querySelector(".app-main").scrollTop);
      const enabled = [modules[5]];
      const added = async (index) => {
        enabled.push(modules[index]);
        await badge(index).waitFor();
        const want = JSON.stringify(enabled);
        await until(async () => JSON.stringify(lines(await readFile(cfg, "utf8"))) === want, `${modules[index]} added`);
      };
      const waits = (index) => add(index).getAttribute("aria-disabled");

      // Row 5 by Enter: while the add is saved the focus stays on it, and every Add to profile waits in place.
      await focusOn(add(4));
      let hold = await holdCommand(page, "append_kenshi_profile_mods");
      await page.keyboard.press("Enter");
      await until(async () => hold.isHeld(), "the held add");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[4]}`, shown: true, row: 5 });
      assert.equal(await waits(4), "true");
      assert.equal(await waits(6), "true");
      await screenshot(page, "keyboard-kenshi-add-waiting");
      await page.keyboard.press("Enter");
      hold.release();
      // The added row's button becomes its badge; the focus goes on to the next Add to profile, past row 6.
      await added(4);
      await until(async () => (await focusNow(page)).row === 7, "the focus on row 7");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[6]}`, shown: true, row: 7 });
      assert.equal(hold.calls(), 1, "the press while the add was saved did nothing");
      assert.equal(await waits(6), null);
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `keyboard-kenshi-added-${width}x${height}`);
      }
      await page.setViewportSize(SMALL);
      await page.keyboard.press("Tab");
      assert.equal((await focusNow(page)).row, 8, "Tab goes on down the list");

      // Row 40, below the first screen: the list stays where it is while the add is saved and after.
      await page.evaluate(() => {
        document.querySelector(".app-main").scrollTop = 36 * 64;
      });
      await focusOn(add(39));
      const before = await scrolled();
      hold = await holdCommand(page, "append_kenshi_profile_mods");
      await page.keyboard.press("Enter");
      await until(async () => hold.isHeld(), "the held add of row 40");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[39]}`, shown: true, row: 40 });
      hold.release();
      await added(39);
      await until(async () => (await focusNow(page)).row === 41, "the focus on row 41");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[40]}`, shown: true, row: 41 });
      assert.ok((await scrolled()) >= before, `the list scrolled back from ${before} to ${await scrolled()}`);

      // Row 41's add is held while the player goes on to row 42, where a press waits too.
      hold = await holdCommand(page, "append_kenshi_profile_mods");
      await page.keyboard.press("Enter");
      await until(async () => hold.isHeld(), "the held add of row 41");
      await page.keyboard.press("Tab");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[41]}`, shown: true, row: 42 });
      assert.equal(await waits(41), "true");
      await page.keyboard.press("Enter");
      hold.release();
      await added(40);
      await until(async () => (await waits(41)) === null, "row 42's Add to profile free again");
      assert.deepEqual(await focusNow(page), { name: `Add to profile: ${modules[41]}`, shown: true, row: 42 });
      assert.equal(hold.calls(), 1, "the press on row 42 while row 41 was saved did nothing");
      assert.ok((await scrolled()) >= before, `the list scrolled back from ${before} to ${await scrolled()}`);

      // The last row: no Add to profile follows, so the focus stays on its row, and Tab leaves the list.
      const last = mods.length - 1;
      await focusOn(add(last));
      await page.keyboard.press("Enter");
      await added(last);
      await until(async () => (await focusNow(page)).row === mods.length, "the focus on the last row");
      assert.ok((await focusNow(page)).shown, "the last row in view");
      await page.keyboard.press("Tab");
      assert.equal((await focusNow(page)).row, null, "the Tab after the last row leaves the list");
      await page.keyboard.press("Shift+Tab");
      assert.equal((await focusNow(page)).name, `Add to profile: ${modules[last - 1]}`);
    });
  });
});
