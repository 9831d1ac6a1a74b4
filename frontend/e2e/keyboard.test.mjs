// The page by keyboard alone, at the small window: a Valheim profile made, renamed and played
// without a pointer, the focus on a control or heading after every step (never the page body), and
// dialogs that hold the focus while they are open and give it back when they close.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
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
      await trigger.focus();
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
