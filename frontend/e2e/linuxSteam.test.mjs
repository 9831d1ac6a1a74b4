// Play on a Linux desktop: Steam where Linux keeps it (no Windows environment variables), a stand-in
// `steam` command on PATH, the Wine path of the profile's preloader handed to the game, and the
// launch-options notice with its Copy button.
import assert from "node:assert/strict";
import { access, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { bepinexLaunch, steamArgs } from "./support/steamWorld.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const LINE = 'WINEDLLOVERRIDES="winhttp=n,b" %command%';

const world = browserWorld({ sponsor: "ok", bepinex: true });

const exists = (path) => access(path).then(() => true, () => false);

async function invoke(host, cmd, args = {}) {
  const answer = await fetch(new URL("/invoke", host.url), { method: "POST", body: JSON.stringify({ window: "main", cmd, args }) });
  return answer.json();
}

/** A fresh HOME holding the Linux Steam, Valheim in its root library and Kenshi in the second. */
const linuxMachine = (name, launchOptions) => world.machine(name, { valheim: "6001", kenshi: {}, launchOptions });

describe("a Linux Steam", () => {
  it("finds both games, shows the launch-options line, and plays a BepInEx profile through `steam` with the Wine path", async () => {
    const machine = await linuxMachine("play", "-console");
    await world.withHost(
      { machine, viewport: { width: 1440, height: 900 } },
      async ({ host, page }) => {
        const valheim = await invoke(host, "discover_valheim_installations");
        assert.deepEqual(valheim.ok.map((found) => [found.installation.path, found.installation.discoveryMethod]), [
          [machine.valheim, "steam-registry"],
        ]);
        const kenshi = await invoke(host, "discover_kenshi_installations");
        assert.deepEqual(kenshi.ok.map((found) => [found.installation.path, found.installation.discoveryMethod]), [
          [machine.kenshi, "steam-library-metadata"],
        ]);

        await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(host.url).origin });
        await page.goto(host.url);
        await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Valheim" }).click();
        await page.getByRole("region", { name: "Game installation" }).getByText("Valheim Build 6001").waitFor();
        await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
        await page.getByRole("button", { name: "New profile" }).first().click();
        await page.getByLabel("Profile name").fill("Proton");
        await page.getByLabel("Runtime").selectOption("bepinex");
        await page.getByRole("button", { name: "Create profile" }).click();
        await page.getByRole("heading", { name: "Proton" }).waitFor();
        const state = JSON.parse(await readFile(host.stateFile, "utf8"));
        const profile = state.profiles.find((p) => p.name === "Proton");
        const preloader = join(host.dataDir, "profiles", "valheim", profile.id, "BepInEx", "core", "BepInEx.Preloader.dll");
        await until(() => exists(preloader), "the profile's BepInEx runtime");

        const notice = page.getByRole("note", { name: "Valheim launch options" });
        await notice
          .getByText("BepInEx profiles load under Proton only with this line in Steam → Valheim → Properties → Launch options. Vanilla launches work without it.")
          .waitFor();
        assert.equal(await notice.locator("code").textContent(), LINE);
        await page.setViewportSize({ width: 1440, height: 900 });
        await screenshot(page, "linux-launch-options-notice");
        await page.setViewportSize({ width: 1024, height: 640 });
        await screenshot(page, "linux-launch-options-notice-narrow");
        await notice.getByRole("button", { name: "Copy" }).click();
        await notice.getByRole("button", { name: "Copied" }).waitFor();
        assert.equal(await page.evaluate(() => navigator.clipboard.readText()), LINE);

        await page.locator(".profile-header").getByRole("button", { name: "Play" }).click();
        await until(() => exists(machine.pidFile), "the stand-in game");
        await page.locator(".profile-header p", { hasText: "· running" }).waitFor();
        assert.deepEqual(await steamArgs(machine), bepinexLaunch(join(host.dataDir, "profiles", "valheim", profile.id)));

        // The Play page's recent BepInEx profile carries the same notice.
        await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Play" }).click();
        const recent = page.getByRole("region", { name: "Recently played" });
        await recent.getByRole("note", { name: "Valheim launch options" }).getByText(LINE).waitFor();
        await screenshot(page, "linux-play-page-notice-narrow");
        await page.setViewportSize({ width: 1440, height: 900 });
        await screenshot(page, "linux-play-page-notice");
      },
    );
  });

  it("reads the launch options as set when the override stands among other variables", async () => {
    const machine = await linuxMachine("set", `PROTON_LOG=1 ${LINE} -console`);
    await world.withHost({ machine }, async ({ host }) => {
      const answer = await invoke(host, "read_valheim_launch_options");
      assert.equal(answer.ok.state, "set");
      assert.equal(answer.ok.requiredLine, LINE);
    });
  });
});
