// The live session page and the sponsor frame against the test host.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { startSponsor } from "./support/sponsor.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld();

/** A test host with a sponsor stand-in in `mode` of the test's own, so its probes and consents are the test's. */
async function withSponsor(mode, run, viewport) {
  const sponsor = await startSponsor(mode);
  try {
    await world.withHost({ origins: { sponsor: sponsor.origin }, viewport }, (opened) => run({ ...opened, sponsor }));
  } finally {
    await sponsor.stop();
  }
}

describe("live session page", () => {
  it("renders the idle session with its meters, log tab and sponsor box", async () => {
    await withSponsor(
      "ok",
      async ({ host, page }) => {
        await page.goto(new URL("session.html", host.url).href);
        await page.getByText("LIVE SESSION").waitFor();
        await page.getByRole("heading", { name: "Valheim session" }).waitFor();
        await page.getByText("No Valheim process is running from tallowbox.").waitFor();
        await page.getByText("Idle", { exact: true }).waitFor();
        await page.getByText("CPU and memory appear here while the profile is running.").waitFor();
        const meters = await page.locator(".meter strong").allTextContents();
        assert.deepEqual(meters, ["0%", "0 MB", "0"]);
        const banner = page.getByRole("complementary", { name: "Sponsored" });
        await until(async () => (await banner.getAttribute("data-status")) === "ready");
        assert.equal(await banner.getAttribute("data-placement"), "console-popup");
        await screenshot(page, "session-idle");
      },
      { width: 900, height: 760 },
    );
  });
});

describe("sponsor frame", () => {
  it("renders the sponsor where its script cannot reach the page or the command bridge", async () => {
    await withSponsor("ok", async ({ host, page, sponsor }) => {
      await page.goto(host.url);
      const banner = page.getByRole("complementary", { name: "Sponsored" });
      await until(async () => (await banner.getAttribute("data-status")) === "ready");
      assert.equal(await banner.getAttribute("data-size"), "728x90");
      await until(() => sponsor.probes.length > 0);
      const [report] = sponsor.probes;
      assert.equal(report.origin, "null");
      assert.equal(report.tag.length, 21);
      for (const probe of report.probes) assert.equal(probe.reached, false, `${probe.name}: ${probe.detail}`);
      // The page itself still has its bridge: the frame, not the page, is cut off.
      assert.equal(await page.evaluate(() => typeof window.__TALLOWBOX__?.invoke), "function");
      const sandbox = await banner.locator("iframe").getAttribute("sandbox");
      assert.equal(sandbox.split(" ").includes("allow-same-origin"), false);
      await until(() => sponsor.consents.length > 0);
      assert.equal(sponsor.consents[0].mode, "tcf_v2");
      assert.deepEqual(sponsor.consents[0].purposes, {
        ads: false,
        contextual: true,
        none: false,
        defaultConsent: false,
      });
      await screenshot(page, "sponsor-footer");
    });
  });

  it("shows an empty box and the Sponsored label when the script fails to load", async () => {
    await withSponsor("broken-script", async ({ host, page }) => {
      await page.goto(host.url);
      const banner = page.getByRole("complementary", { name: "Sponsored" });
      await until(async () => (await banner.getAttribute("data-status")) === "empty");
      await banner.getByText("Sponsored", { exact: true }).waitFor();
      assert.equal(await banner.locator("[data-empty]").count(), 1);
      assert.equal(await banner.locator("iframe").isHidden(), true);
      await screenshot(page, "sponsor-empty");
    });
  });
});
