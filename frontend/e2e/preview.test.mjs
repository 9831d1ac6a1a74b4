// The release build opened in an ordinary browser: the preview keeps data in browser storage and
// never reaches for the desktop bridge.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { launchBrowser, newPage, screenshot } from "./support/browser.mjs";
import { startStaticServer } from "./support/static.mjs";

let browser;
let server;
before(async () => {
  browser = await launchBrowser();
  server = await startStaticServer();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

describe("browser preview", () => {
  it("runs without the shell, saves to browser storage and calls no command", async () => {
    const { page, context, errors } = await newPage(browser);
    await page.goto(server.url);
    await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Valheim" }).click();
    await page.getByRole("navigation", { name: "Game sections" }).waitFor();
    assert.equal(await page.locator(".status-ready").textContent(), "Browser preview");
    assert.equal(await page.getByRole("group", { name: "Window" }).count(), 0);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("tallowbox.desktop.preview.v1")));
    assert.equal(stored.lastGameId, "valheim");
    await screenshot(page, "preview-valheim");
    assert.ok(
      server.requests.every((request) => request.startsWith("GET ")),
      server.requests.join("\n"),
    );
    assert.deepEqual(errors, []);
    await context.close();
  });
});
