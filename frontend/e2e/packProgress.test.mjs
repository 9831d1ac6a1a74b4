// Long Valheim installs against the test host: a pack install cannot be cancelled half-way, shows
// its step while it runs and never opens a profile the user left; a BepInEx profile made without
// its runtime offers to install it again. The page's command requests are held by the test where
// it needs the install to be running.
import assert from "node:assert/strict";
import { access, mkdir, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { makeBepinexPackage, makePackFolder, makeValheimFolder } from "./support/fixtures.mjs";
import { holdCommand } from "./support/holdCommand.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld();

const SIZES = [
  [1440, 900],
  [1024, 640],
];

/** Pictures at both window sizes, with `focus` (a locator) scrolled into view at each. */
async function screenshots(page, name, focus) {
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    await focus?.scrollIntoViewIfNeeded();
    await screenshot(page, `${name}-${width}x${height}`);
  }
}

const readState = async (host) => JSON.parse(await readFile(host.stateFile, "utf8"));
const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );
const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });
const sections = (page) => page.getByRole("navigation", { name: "Game sections" });

/** A state file with Valheim connected at `folder`, as a chosen folder is stored. */
const connectedAt = (folder) =>
  JSON.stringify({
    schemaVersion: 2,
    settings: { theme: "dark", contextPanel: true, restoreWorkspace: true, installationOverrides: { valheim: folder } },
    lastGameId: "valheim",
    installations: [
      {
        id: "manual-valheim",
        gameId: "valheim",
        path: folder,
        source: "manual",
        discoveryMethod: "manual",
        validationState: "valid",
        verifiedAt: "2026-01-02T03:04:05.678Z",
      },
    ],
    profiles: [],
  });

async function withValheim(name, env, run) {
  const folder = await makeValheimFolder(world.folder(name, "Valheim"));
  const offline = { TALLOWBOX_API_BASE: world.offline, TALLOWBOX_STORAGE_BASE: world.offline };
  await world.withHost({ env: { ...offline, ...env }, state: connectedAt(folder) }, async ({ host: started, page }) => {
    await page.goto(started.url);
    await rail(page).getByRole("button", { name: "Valheim" }).click();
    await page
      .getByRole("region", { name: "Game installation" })
      .getByRole("button", { name: "Change folder" })
      .waitFor();
    await run({ host: started, page });
  });
}

async function startPackInstall(page, host, pack, name) {
  await sections(page).getByRole("button", { name: "Profiles" }).click();
  await page.getByRole("button", { name: "Install pack from folder" }).click();
  await page.getByLabel("Profile name").fill(name);
  await host.queuePicker([pack]);
  await page.getByRole("button", { name: "Install pack from folder" }).click();
}

describe("pack install while it runs", () => {
  it("offers no Cancel, shows its step, then opens the new profile", async () => {
    const pack = await makePackFolder(world.folder("packs", "Slow Pack"), { plugins: ["Author-SlowMod"] });
    await withValheim("running", {}, async ({ host, page }) => {
      const hold = await holdCommand(page, "install_valheim_pack");
      await startPackInstall(page, host, pack, "Slow Run");
      await until(async () => hold.isHeld(), "the held install");
      const working = page.getByRole("status").getByText(/^Installing the pack into the new profile… \d+ s\./);
      await working.waitFor();
      for (const name of ["Cancel", "Back to profiles", "Create profile", "Installing pack…"]) {
        assert.equal(await page.getByRole("button", { name }).isDisabled(), true, name);
      }
      await screenshots(page, "pack-install-running", page.getByRole("button", { name: "Cancel" }));
      hold.release();
      await page.getByRole("heading", { name: "Slow Run" }).waitFor();
      assert.deepEqual(
        (await readState(host)).profiles.map((p) => p.name),
        ["Slow Run"],
      );
    });
  });

  it("records an install whose form was left, without opening it over the page the user went to", async () => {
    const pack = await makePackFolder(world.folder("packs", "Left Pack"), { plugins: ["Author-LeftMod"] });
    await withValheim("left", {}, async ({ host, page }) => {
      const hold = await holdCommand(page, "install_valheim_pack");
      await startPackInstall(page, host, pack, "Left Run");
      await until(async () => hold.isHeld(), "the held install");
      await rail(page).getByRole("button", { name: "Kenshi" }).click();
      await sections(page).getByRole("button", { name: "Mods" }).waitFor();
      hold.release();
      await until(async () => (await readState(host)).profiles.length === 1, "the recorded profile");
      const [profile] = (await readState(host)).profiles;
      assert.equal(profile.name, "Left Run");
      assert.equal(
        await exists(join(host.dataDir, "profiles", "valheim", profile.id, "BepInEx", "plugins", "Author-LeftMod")),
        true,
      );
      assert.equal(await rail(page).getByRole("button", { name: "Kenshi" }).getAttribute("aria-current"), "page");
      assert.equal(await page.locator(".tab.selected").textContent(), "Overview");
      await rail(page).getByRole("button", { name: "Valheim" }).click();
      await sections(page).getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "Open Left Run" }).waitFor();
    });
  });
});

describe("a BepInEx profile without its runtime", () => {
  it("offers to install BepInEx again and keeps Play off until then", async () => {
    const root = world.folder("no-package");
    await mkdir(root, { recursive: true });
    await withValheim("offline", { TALLOWBOX_ROOT: root }, async ({ host, page }) => {
      await sections(page).getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).first().click();
      await page.getByLabel("Profile name").fill("Offline Run");
      await page.getByLabel("Runtime").selectOption("bepinex");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Offline Run" }).waitFor();
      const missing = page.getByRole("status", { name: "BepInEx missing" });
      await missing.getByText("BepInEx is not installed in this profile").waitFor();
      assert.equal(await page.locator(".play-button").isDisabled(), true);
      await screenshots(page, "bepinex-missing");

      await makeBepinexPackage(root);
      await missing.getByRole("button", { name: "Install BepInEx" }).click();
      await missing.waitFor({ state: "detached" });
      const [profile] = (await readState(host)).profiles;
      assert.equal(
        await exists(join(host.dataDir, "profiles", "valheim", profile.id, "BepInEx", "core", "BepInEx.Preloader.dll")),
        true,
      );
      await until(async () => !(await page.locator(".play-button").isDisabled()), "Play on");
    });
  });
});
