// The settings page against the test host: every switch reaches the state file (two of them
// inverted), a failed save shows the stored value again, "Open" hands the folder to the system
// opener, and a failed update re-check leaves the banner alone.
import assert from "node:assert/strict";
import { mkdir, readFile, rm } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";
import { DEFAULT_SETTINGS, stateDocument } from "./support/stateDocument.mjs";

const world = browserWorld({ maker: "same" });

const DOCUMENT = stateDocument();

function withSettings(run) {
  return world.withHost({ state: DOCUMENT, viewport: { width: 1280, height: 900 } }, async ({ host, page }) => {
    await page.goto(host.url);
    await page
      .getByRole("complementary", { name: "Game navigation" })
      .getByRole("button", { name: "Settings" })
      .click();
    await page.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
    await run({ host, page });
  });
}

const storedSettings = async (host) => JSON.parse(await readFile(host.stateFile, "utf8")).settings;
const box = (page, setting) => page.locator(`input[data-setting="${setting}"]`);

describe("settings page", () => {
  it("stores each switch, inverted where the label says the opposite of the setting", async () => {
    await withSettings(async ({ host, page }) => {
      const cases = [
        // setting, ticked at first, stored after the click
        ["restoreWorkspace", true, false],
        ["contextPanel", true, false],
        ["profileDeleteSkipTyping", true, true],
        ["sharePlaytimeForCreatorRewards", false, false],
      ];
      for (const [setting, ticked, stored] of cases) {
        assert.equal(await box(page, setting).isChecked(), ticked, setting);
        await box(page, setting).click();
        await until(async () => (await storedSettings(host))[setting] === stored, `${setting} stored as ${stored}`);
        await until(async () => (await box(page, setting).isChecked()) === !ticked, `${setting} redrawn`);
        await until(() => box(page, setting).isEnabled(), `${setting} enabled after the save`);
      }
      assert.deepEqual(await storedSettings(host), {
        ...DEFAULT_SETTINGS,
        restoreWorkspace: false,
        contextPanel: false,
        profileDeleteSkipTyping: true,
        sharePlaytimeForCreatorRewards: false,
      });
      await screenshot(page, "settings-switches-changed");
    });
  });

  it("shows the stored value again when the save fails", async () => {
    await withSettings(async ({ host, page }) => {
      // A folder in the state file's place: the save cannot move the new document over it.
      await rm(host.stateFile);
      await mkdir(join(host.stateFile, "blocked"), { recursive: true });
      await box(page, "contextPanel").click();
      await page.getByRole("alert").waitFor();
      await until(async () => await box(page, "contextPanel").isEnabled(), "the switch enabled again");
      assert.equal(await box(page, "contextPanel").isChecked(), true);
      await screenshot(page, "settings-save-failed");

      await rm(host.stateFile, { recursive: true });
      await box(page, "contextPanel").click();
      await until(
        async () => (await storedSettings(host).catch(() => null))?.contextPanel === false,
        "the save after the failure",
      );
      // The page shows the saved value once the save has answered, a moment after the file is written.
      await until(async () => !(await box(page, "contextPanel").isChecked()), "the switch showing the saved value");
      assert.equal(await page.getByRole("alert").count(), 0);
    });
  });

  it("opens the data and logs folders with the system opener", async () => {
    await withSettings(async ({ host, page }) => {
      const data = page.getByRole("region", { name: "Application data" });
      await data.getByText(host.dataDir, { exact: true }).waitFor();
      const logDir = join(host.home, ".local/state/com.tallowbox.desktop/logs");
      await data.getByText(logDir, { exact: true }).waitFor();
      await data.getByText(/^v\d+\.\d+\.\d+/).waitFor();
      const buttons = data.getByRole("button", { name: "Open" });
      const openedCount = async () =>
        (await host.windowCalls()).filter((call) => call.cmd === "host:open_folder").length;
      // Each open runs on a worker of its own: the second click waits for the first to be recorded,
      // so the order below is the order of the clicks.
      await buttons.nth(0).click();
      await until(async () => (await openedCount()) === 1, "the data folder opened");
      await buttons.nth(1).click();
      await until(async () => (await openedCount()) === 2, "two opened folders");
      const opened = (await host.windowCalls())
        .filter((call) => call.cmd === "host:open_folder")
        .map((call) => call.args.path);
      assert.deepEqual(opened, [host.dataDir, logDir]);
      await data.scrollIntoViewIfNeeded();
      await screenshot(page, "settings-application-data");
    });
  });

  it("lets a failed re-check replace the update notice and shows why on the page", async () => {
    world.maker.setMode("newer");
    try {
      await withSettings(async ({ page }) => {
        const updates = page.getByRole("region", { name: "Updates" });
        await updates.getByText("Version v9.0.0 is available.", { exact: false }).waitFor();
        await page.locator(".update-chip").waitFor();
        world.maker.setMode("missing");
        await updates.getByRole("button", { name: "Check for updates" }).click();
        await updates.getByText("Update check failed (404).").waitFor();
        assert.equal(await page.locator(".update-chip").count(), 0);
        assert.equal(await page.getByRole("status").filter({ hasText: "Update available" }).count(), 0);
        world.maker.setMode("newer");
        await updates.getByRole("button", { name: "Check for updates" }).click();
        await page.locator(".update-chip").waitFor();
        world.maker.setMode("same");
        await updates.getByRole("button", { name: "Check for updates" }).click();
        await updates.getByText("You are on the current build (0.1.13).").waitFor();
        await page.locator(".update-chip").waitFor({ state: "detached" });
        await updates.scrollIntoViewIfNeeded();
        await screenshot(page, "settings-updates");
      });
    } finally {
      world.maker.setMode("same");
    }
  });
});
