// The page's layout as a person meets it, at a large and a small window: menus and popovers in
// view and on top, tooltips clear of open popovers, menus driven by keys, the Play page in two
// columns, room for plugin rows, and one level-1 heading per page.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { focusOn } from "./support/focus.mjs";
import { assertInView } from "./support/inView.mjs";
import { PLUGIN_POLL_BOUND_MS, untilRuntimeInstalled } from "./support/valheimProfiles.mjs";
import { browserWorld } from "./support/world.mjs";

const SIZES = [
  { width: 1440, height: 900 },
  { width: 1024, height: 640 },
];
// Longer than the tooltip's hover delay.
const TOOLTIP_WAIT_MS = 600;

const world = browserWorld({ sponsor: "ok", bepinex: true });

const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });

/** Every item of the open menu lies inside the window, above the footer, and is what a click there hits. */
async function assertMenuInView(menu) {
  const problems = await menu.evaluate((element) => {
    const floor = document.querySelector(".app-footer")?.getBoundingClientRect().top ?? window.innerHeight;
    return [...element.querySelectorAll('[role="menuitem"]')].flatMap((item) => {
      const box = item.getBoundingClientRect();
      const name = item.textContent.trim();
      if (box.left < 0 || box.top < 0 || box.right > window.innerWidth || box.bottom > floor)
        return [`${name} outside the window or under the footer`];
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return hit && item.contains(hit) ? [] : [`${name} covered by ${hit?.className}`];
    });
  });
  assert.deepEqual(problems, []);
}

/** No drawn tooltip overlaps an open popover or menu. */
async function assertNoTooltipOver(menu) {
  const overlap = await menu.evaluate((element) => {
    const box = element.getBoundingClientRect();
    return [...document.querySelectorAll('[role="tooltip"]')].some((tip) => {
      const t = tip.getBoundingClientRect();
      return (
        getComputedStyle(tip).opacity !== "0" &&
        t.left < box.right &&
        box.left < t.right &&
        t.top < box.bottom &&
        box.top < t.bottom
      );
    });
  });
  assert.equal(overlap, false);
}

const focusedLabel = (page) =>
  page.evaluate(
    () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent?.trim(),
  );

/**
 * Opens a title bar popover (a menu, or a dialog when it holds only text), hovers its trigger past
 * the tooltip delay and checks both rules.
 */
async function checkTitlebarPopover(page, trigger, { role = "menu", name }, shot) {
  await trigger.click();
  const menu = page.getByRole(role, { name });
  await menu.waitFor();
  await trigger.hover();
  await page.waitForTimeout(TOOLTIP_WAIT_MS);
  await assertNoTooltipOver(menu);
  await assertMenuInView(menu);
  await screenshot(page, shot);
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });
}

async function h1Count(page) {
  return page.locator("h1").count();
}

describe("layout at a large and a small window", () => {
  for (const size of SIZES) {
    const tag = `${size.width}x${size.height}`;
    it(`keeps menus in view, the Play page in two columns and room for plugins at ${tag}`, async () => {
      // Steam's launch options lack the Doorstop line, so the profile shows its notice above the plugins.
      const machine = await world.machine(tag, { valheim: "7001", launchOptions: "-console" });
      await world.withHost({ machine, viewport: size }, async ({ host, page }) => {
        await page.goto(host.url);
        await rail(page).getByRole("button", { name: "Valheim" }).click();
        await page.getByRole("region", { name: "Game installation" }).getByText("Valheim Build 7001").waitFor();
        await page.locator(".sponsor-banner").waitFor();
        assert.equal(await h1Count(page), 1, "the workspace's hero is its one heading");

        // The set-up card of a new profile.
        await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
        const newProfile = page.getByRole("button", { name: "New profile" }).first();
        await assertInView(newProfile, "New profile");
        await newProfile.click();
        await page.getByLabel("Profile name").fill("North Shore");
        await page.getByLabel("Runtime").selectOption("bepinex");
        assert.equal(await h1Count(page), 1);
        assert.equal(await page.getByRole("radio").count(), 6);
        await assertInView(page.getByRole("button", { name: "Create profile" }), "Create profile");
        await screenshot(page, `layout-create-profile-${tag}`);
        await page.getByRole("button", { name: "Create profile" }).click();
        await page.getByRole("heading", { name: "North Shore", level: 1 }).waitFor();
        // The view opens while the preparation still installs the runtime.
        const { workspace } = await untilRuntimeInstalled(host, "North Shore");
        const plugins = join(workspace, "BepInEx", "plugins");
        for (const name of ["Jotunn", "PlantEverything", "Farming", "ServerDevcommands"]) {
          await mkdir(join(plugins, name), { recursive: true });
          await writeFile(join(plugins, name, `${name}.dll`), "MZ");
        }
        await page.locator(".plugin-row").nth(3).waitFor({ timeout: PLUGIN_POLL_BOUND_MS });
        await page.getByRole("note", { name: "Valheim launch options" }).waitFor();
        const rowsInView = await page.evaluate(() => {
          document.querySelector(".app-main").scrollTop = 0;
          const main = document.querySelector(".app-main").getBoundingClientRect();
          return [...document.querySelectorAll(".plugin-row")].filter((row) => {
            const box = row.getBoundingClientRect();
            return box.top >= main.top && box.bottom <= main.bottom;
          }).length;
        });
        assert.ok(rowsInView >= 2, `${rowsInView} plugin rows in view`);
        assert.equal(await h1Count(page), 1);
        await screenshot(page, `layout-valheim-profile-${tag}`);

        // The open profile's menu, then the library card's menu, driven by keys.
        await page.getByRole("button", { name: "More profile actions" }).click();
        const profileMenu = page.getByRole("menu", { name: "Profile actions" });
        await assertMenuInView(profileMenu);
        await page.keyboard.press("Escape");
        await profileMenu.waitFor({ state: "detached" });
        assert.equal(await focusedLabel(page), "More profile actions");

        await page.getByRole("button", { name: "Back to profiles" }).click();
        const trigger = page.getByRole("button", { name: "More actions for North Shore" });
        await focusOn(trigger);
        await page.keyboard.press("Enter");
        const cardMenu = page.getByRole("menu", { name: "Actions for North Shore" });
        await cardMenu.waitFor();
        await assertMenuInView(cardMenu);
        assert.equal(await focusedLabel(page), "Open profile");
        await page.keyboard.press("ArrowDown");
        assert.equal(await focusedLabel(page), "Open folder");
        await page.keyboard.press("ArrowUp");
        await page.keyboard.press("ArrowUp");
        assert.equal(await focusedLabel(page), "Delete profile");
        await screenshot(page, `layout-profile-menu-${tag}`);
        await page.keyboard.press("Escape");
        await cardMenu.waitFor({ state: "detached" });
        assert.equal(await focusedLabel(page), "More actions for North Shore");
        await screenshot(page, `layout-profiles-${tag}`);

        await checkTitlebarPopover(
          page,
          page.locator(".account-button"),
          { name: "User menu" },
          `layout-account-menu-${tag}`,
        );
        // Without warnings the popover holds only text: a dialog, not an empty menu.
        await checkTitlebarPopover(
          page,
          page.locator(".notifications-button"),
          { role: "dialog", name: "Notifications" },
          `layout-notifications-${tag}`,
        );

        // Play: two panels side by side.
        await rail(page).getByRole("button", { name: "Play" }).click();
        const recent = await page.getByRole("region", { name: "Recently played" }).boundingBox();
        const running = await page.getByRole("region", { name: "Running sessions" }).boundingBox();
        assert.equal(recent.y, running.y);
        assert.ok(recent.x + recent.width <= running.x, "the running sessions stand beside the recent plays");
        assert.ok(running.width >= 320 && running.width <= 430, `side column ${running.width}px`);
        await screenshot(page, `layout-play-${tag}`);

        // One level-1 heading on every page.
        for (const [button, tab] of [
          ["Play"],
          ["Add game"],
          ["Settings"],
          ["Kenshi", "Mods"],
          ["Valheim", "Discover"],
          ["Valheim", "Runtimes"],
        ]) {
          await rail(page).getByRole("button", { name: button }).click();
          if (tab)
            await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: tab }).click();
          await page.locator("h1").first().waitFor();
          assert.equal(await h1Count(page), 1, `${button} ${tab ?? ""}`);
        }
        await screenshot(page, `layout-runtimes-${tag}`);
      });
    });
  }
});
