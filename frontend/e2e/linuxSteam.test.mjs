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

const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );
const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });

async function invoke(host, cmd, args = {}) {
  const answer = await fetch(new URL("/invoke", host.url), {
    method: "POST",
    body: JSON.stringify({ window: "main", cmd, args }),
  });
  return answer.json();
}

/** A fresh HOME holding the Linux Steam, Valheim in its root library and Kenshi in the second. */
const linuxMachine = (name, launchOptions) => world.machine(name, { valheim: "6001", kenshi: {}, launchOptions });

describe("a Linux Steam", () => {
  it("finds both games, shows the launch-options line, and plays a BepInEx profile through `steam` with the Wine path", async () => {
    const machine = await linuxMachine("play", "-console");
    await world.withHost({ machine, viewport: { width: 1440, height: 900 } }, async ({ host, page }) => {
      const valheim = await invoke(host, "discover_valheim_installations");
      assert.deepEqual(
        valheim.ok.map((found) => [found.installation.path, found.installation.discoveryMethod]),
        [[machine.valheim, "steam-registry"]],
      );
      const kenshi = await invoke(host, "discover_kenshi_installations");
      assert.deepEqual(
        kenshi.ok.map((found) => [found.installation.path, found.installation.discoveryMethod]),
        [[machine.kenshi, "steam-library-metadata"]],
      );

      await page
        .context()
        .grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(host.url).origin });
      await page.goto(host.url);
      await page
        .getByRole("complementary", { name: "Game navigation" })
        .getByRole("button", { name: "Valheim" })
        .click();
      await page.getByRole("region", { name: "Game installation" }).getByText("Valheim Build 6001").waitFor();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).first().click();
      await page.getByLabel("Profile name").fill("Proton");
      await page.getByLabel("Runtime").selectOption("bepinex");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Proton" }).waitFor();
      const state = JSON.parse(await readFile(host.stateFile, "utf8"));
      const profile = state.profiles.find((p) => p.name === "Proton");
      const preloader = join(
        host.dataDir,
        "profiles",
        "valheim",
        profile.id,
        "BepInEx",
        "core",
        "BepInEx.Preloader.dll",
      );
      await until(() => exists(preloader), "the profile's BepInEx runtime");

      const notice = page.getByRole("note", { name: "Valheim launch options" });
      await notice
        .getByText(
          "BepInEx profiles load under Proton only with this line in Steam → Valheim → Properties → Launch options. Vanilla launches work without it.",
        )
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
    });
  });

  it("lists both games' running sessions on the Play page", async () => {
    const machine = await linuxMachine("both", LINE);
    await world.withHost({ machine, viewport: { width: 1440, height: 900 } }, async ({ page, host }) => {
      await page.goto(host.url);
      // A long name without spaces, as players give them, to see the cards hold it.
      for (const [game, name, found] of [
        ["Valheim", "Hearth and Home", "Valheim Build 6001"],
        ["Kenshi", "Holy_Nation_Outlaws_the_Second_Attempt_at_the_Swamp", "Steam"],
      ]) {
        await rail(page).getByRole("button", { name: game }).click();
        await page.getByRole("region", { name: "Game installation" }).getByText(found, { exact: false }).waitFor();
        await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
        await page.getByRole("button", { name: "New profile" }).first().click();
        await page.getByLabel("Profile name").fill(name);
        await page.getByLabel("Runtime").selectOption("vanilla");
        await page.getByRole("button", { name: "Create profile" }).click();
        await page.getByRole("heading", { name, exact: true }).waitFor();
        await page.locator(".profile-header").getByRole("button", { name: "Play", exact: true }).click();
        await page.locator(".profile-header").getByRole("button", { name: "Running", exact: true }).waitFor();
      }

      await rail(page).getByRole("button", { name: "Play" }).click();
      const running = page.getByRole("region", { name: "Running sessions" });
      const cards = running.locator(".running-session");
      await until(async () => (await cards.count()) === 2, "both sessions on the Play page");
      const kenshi = "Holy_Nation_Outlaws_the_Second_Attempt_at_the_Swamp";
      assert.deepEqual(await cards.locator(".running-session-text strong").allTextContents(), [
        kenshi,
        "Hearth and Home",
      ]);
      const valheimCard = cards.filter({ hasText: "Hearth and Home" });
      await valheimCard.getByText("Vanilla launch").waitFor();
      await valheimCard.getByRole("button", { name: "Focus session" }).waitFor();
      await cards.filter({ hasText: kenshi }).getByRole("button", { name: "Open game" }).waitFor();
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        for (const card of await cards.all()) {
          const [box, button] = await Promise.all([card.boundingBox(), card.getByRole("button").first().boundingBox()]);
          assert.ok(button.x + button.width <= box.x + box.width, `a card's button inside its card at ${width}px`);
        }
        await screenshot(page, `linux-play-two-sessions-${width}x${height}`);
      }
    });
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
