// The page served by the test host, driven in Chromium: start-up, the frame and its navigation.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld({ maker: "same" });

const withHost = (run, { state } = {}) => world.withHost({ state }, run);

const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });

const V1_DOCUMENT = JSON.stringify({
  schemaVersion: 1,
  settings: { theme: "dark", contextPanel: true, restoreWorkspace: true, installationOverrides: {} },
  lastGameId: null,
  installations: [{ id: "steam-valheim", gameId: "valheim", path: "/games/Valheim", store: "steam" }],
  profiles: [],
});

describe("application frame", () => {
  it("boots through the splash to the frame with both games on the rail", async () => {
    await withHost(async ({ page, host }) => {
      await page.goto(host.url);
      await rail(page).waitFor();
      const labels = await rail(page)
        .getByRole("button")
        .evaluateAll((buttons) => buttons.map((b) => b.getAttribute("aria-label")));
      assert.deepEqual(labels, ["Play", "Kenshi", "Valheim", "Add game", "Settings"]);
      await page.getByRole("heading", { name: "Home" }).waitFor();
      assert.equal(await page.locator(".status-ready").textContent(), "Ready");
      await screenshot(page, "home");
    });
  });

  it("opens a game from the rail, saves it as the last game and restores it in a new page", async () => {
    await withHost(async ({ page, host }) => {
      await page.goto(host.url);
      await rail(page).getByRole("button", { name: "Valheim" }).click();
      const tabs = page.getByRole("navigation", { name: "Game sections" });
      await tabs.waitFor();
      assert.deepEqual(await tabs.getByRole("button").allTextContents(), [
        "Overview",
        "Discover",
        "Profiles",
        "Runtimes",
      ]);
      await screenshot(page, "valheim-overview");
      await tabs.getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("region", { name: "Profiles" }).waitFor();
      await page.waitForFunction(() => document.querySelector(".status-context")?.textContent === "Valheim · profiles");
      assert.equal(JSON.parse(await readFile(host.stateFile, "utf8")).lastGameId, "valheim");

      await page.reload();
      await page.getByRole("navigation", { name: "Game sections" }).waitFor();
      assert.equal(await rail(page).getByRole("button", { name: "Valheim" }).getAttribute("aria-current"), "page");
      assert.equal(await page.locator(".tab.selected").textContent(), "Overview");

      await rail(page).getByRole("button", { name: "Kenshi" }).click();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Mods" }).waitFor();
      await screenshot(page, "kenshi-overview");
      for (const [button, heading] of [
        ["Play", "Play"],
        ["Add game", "Add game"],
        ["Settings", "Settings"],
      ]) {
        await rail(page).getByRole("button", { name: button }).click();
        await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
        await screenshot(page, heading.toLowerCase().replace(" ", "-"));
      }
    });
  });

  for (const [name, text] of [
    ["a corrupt state file", "{ this is not json"],
    [
      "a schemaVersion 3 file",
      JSON.stringify({ schemaVersion: 3, settings: {}, lastGameId: null, installations: [], profiles: [] }),
    ],
  ]) {
    it(`shows the load failure page for ${name} and leaves the file as it was`, async () => {
      await withHost(
        async ({ page, host }) => {
          await page.goto(host.url);
          await page.getByRole("heading", { name: "Local data could not be loaded" }).waitFor();
          assert.notEqual(await page.getByRole("alert").textContent(), "");
          await page.getByText("Your saved data has not been overwritten. Check the state file and restart.").waitFor();
          await screenshot(page, `load-failed-${name.split(" ")[1]}`);
          await page.getByRole("button", { name: "Retry" }).click();
          await page.getByRole("heading", { name: "Local data could not be loaded" }).waitFor();
          assert.equal(await readFile(host.stateFile, "utf8"), text);
        },
        { state: text },
      );
    });
  }

  it("migrates a version 1 file in memory and writes version 2 only with the first change", async () => {
    await withHost(
      async ({ page, host }) => {
        await page.goto(host.url);
        await rail(page).waitFor();
        assert.equal(await readFile(host.stateFile, "utf8"), V1_DOCUMENT);
        await rail(page).getByRole("button", { name: "Kenshi" }).click();
        await page.waitForFunction(
          () => document.querySelector(".status-context")?.textContent === "Kenshi · profiles",
        );
        const saved = JSON.parse(await readFile(host.stateFile, "utf8"));
        assert.equal(saved.schemaVersion, 2);
        assert.equal(saved.lastGameId, "kenshi");
        assert.deepEqual(saved.installations[0], {
          id: "steam-valheim",
          gameId: "valheim",
          path: "/games/Valheim",
          source: "steam",
          discoveryMethod: "migrated-state-v1",
          validationState: "unknown",
          verifiedAt: "1970-01-01T00:00:00.000Z",
        });
      },
      { state: V1_DOCUMENT },
    );
  });

  it("drives the window buttons and drag regions through the shell's window commands", async () => {
    await withHost(async ({ page, host }) => {
      await page.goto(host.url);
      const windowGroup = page.getByRole("group", { name: "Window" });
      await windowGroup.getByRole("button", { name: "Maximize" }).click();
      await windowGroup.getByRole("button", { name: "Restore" }).waitFor();
      await windowGroup.getByRole("button", { name: "Minimize" }).click();
      await page.locator(".titlebar-gap").dispatchEvent("mousedown", { button: 0, detail: 1 });
      await page.getByRole("button", { name: "Home" }).dispatchEvent("mousedown", { button: 0, detail: 1 });
      await page.locator(".titlebar-gap").dblclick();
      const windowCalls = async () =>
        (await host.windowCalls()).map((call) => call.cmd).filter((cmd) => cmd !== "plugin:window|is_maximized");
      let calls = await windowCalls();
      for (let tries = 0; calls.length < 5 && tries < 50; tries += 1) {
        await new Promise((resolve) => setTimeout(resolve, 100));
        calls = await windowCalls();
      }
      // Only the Maximize click is awaited (by its Restore button); the presses after it go out as
      // separate requests that may arrive in any order. The Home press is no drag region: no call.
      assert.equal(calls[0], "plugin:window|toggle_maximize");
      assert.deepEqual(calls.slice(1).sort(), [
        "plugin:window|minimize",
        "plugin:window|start_dragging",
        "plugin:window|start_dragging",
        "plugin:window|toggle_maximize",
      ]);
    });
  });
});
