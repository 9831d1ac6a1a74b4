// The update channel against a stand-in of the maker's site: banner, chip, dismissal, re-check.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { said } from "./support/announcer.mjs";
import { launchBrowser, newPage, screenshot } from "./support/browser.mjs";
import { startMaker, unreachableOrigin } from "./support/maker.mjs";
import { startTestHost } from "./support/testhost.mjs";
import { until } from "./support/until.mjs";

let browser;
let maker;
let host;
before(async () => {
  browser = await launchBrowser();
  maker = await startMaker("newer");
  host = await startTestHost({ origins: { maker: maker.origin } });
});
after(async () => {
  await browser?.close();
  await host?.stop();
  await maker?.stop();
});

const banner = (page) => page.getByRole("status").filter({ hasText: "Update available" });
const chip = (page) => page.locator(".update-chip");

describe("update channel", () => {
  it("shows the banner and chip; Not now hides the banner for this page session only", async () => {
    maker.setMode("newer");
    const { page, context } = await newPage(browser);
    await page.goto(host.url);
    await banner(page).waitFor();
    assert.match(await banner(page).textContent(), /Version v9\.0\.0 is ready on general \(you have 0\.1\.13\)\./);
    await chip(page).waitFor();
    await screenshot(page, "update-banner");
    await page.getByRole("button", { name: "Dismiss update notice" }).click();
    await banner(page).waitFor({ state: "detached" });
    assert.equal(await chip(page).count(), 1);
    await page.reload();
    await chip(page).waitFor();
    assert.equal(await banner(page).count(), 0, "the dismissal lasts for the page session");

    const fresh = await context.newPage();
    await fresh.goto(host.url);
    await banner(fresh).waitFor();
    await chip(fresh).click();
    await fresh.getByRole("heading", { name: "Settings", level: 1 }).waitFor();
    await context.close();
  });

  for (const [mode, line] of [
    ["same", "You are on the current build (0.1.13)."],
    ["missing", "Update check failed (404)."],
    ["unavailable", "The update channel is resting."],
    ["garbage", "Update channel did not return a version."],
  ]) {
    it(`shows nothing at start and "${line}" on the settings page when the channel answers ${mode}`, async () => {
      maker.setMode(mode);
      const { page, context } = await newPage(browser);
      await page.goto(host.url);
      await page
        .getByRole("complementary", { name: "Game navigation" })
        .getByRole("button", { name: "Settings" })
        .click();
      await page.getByText(line).waitFor();
      assert.equal(await banner(page).count(), 0);
      assert.equal(await chip(page).count(), 0);
      maker.setMode("newer");
      await page.getByRole("button", { name: "Check for updates" }).click();
      await page
        .getByRole("region", { name: "Updates" })
        .getByText("Version v9.0.0 is available.", { exact: false })
        .waitFor();
      // The result of the check the player asked for is said too.
      await until(async () => (await said(page)).startsWith("Version v9.0.0 is available."), "the result said");
      await chip(page).waitFor();
      if (mode === "same") await screenshot(page, "settings-update-available");
      await context.close();
    });
  }

  it("shows nothing when the maker's site cannot be reached", async () => {
    const offline = await startTestHost({ origins: { maker: await unreachableOrigin() } });
    try {
      const { page, context } = await newPage(browser);
      await page.goto(offline.url);
      await page
        .getByRole("complementary", { name: "Game navigation" })
        .getByRole("button", { name: "Settings" })
        .click();
      await page.getByText("Failed to fetch").waitFor();
      assert.equal(await banner(page).count(), 0);
      await context.close();
    } finally {
      await offline.stop();
    }
  });
});
