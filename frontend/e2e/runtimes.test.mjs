// The Runtimes tab against the test host: RE_Kenshi releases approved by the hosted catalog (the
// database stand-in), downloaded through the native catalog from the https release stand-in,
// the installer notice, and the fallback to the native release list.
import assert from "node:assert/strict";
import { access } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { DATABASE_KEY } from "./support/catalogData.mjs";
import { startDatabase, startStorage } from "./support/catalog.mjs";
import { makeKenshiFolder, makeValheimFolder } from "./support/fixtures.mjs";
import { githubEnv, githubReleaseFiles, makeReKenshiArchive, RE_KENSHI_OWNER } from "./support/reKenshi.mjs";
import { protonArgs } from "./support/steamWorld.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";
import { manualInstallation, stateDocument } from "./support/stateDocument.mjs";

const world = browserWorld();

let storage;
let database;

before(async () => {
  const [newest, older] = await Promise.all(["0.3.10", "0.3.5"].map(makeReKenshiArchive));
  storage = await startStorage();
  for (const [path, file] of Object.entries(githubReleaseFiles(storage.origin, [older, newest])))
    storage.files.set(path, file);
  const entry = (id, name, version, sha256) => ({
    id,
    game_id: "kenshi",
    kind: "tool",
    name,
    version,
    summary: "",
    release_object_key: `kenshi/tools/RE_Kenshi_${version}.zip`,
    content_sha256: sha256,
  });
  database = await startDatabase({
    entries: [
      // GitHub's 0.3.5 is not the package the hosted catalog approves.
      entry("rk-5", "RE_Kenshi", "v0.3.5", "c".repeat(64)),
      entry("rk-10", "re-kenshi", "0.3.10", newest.sha256),
      entry("rk-9", "RE_Kenshi", "0.3.9", null),
      { ...entry("mod", "RE_Kenshi", "9.9.9", newest.sha256), kind: "mod" },
    ],
  });
});
after(async () => {
  await Promise.all([storage?.stop(), database?.stop()]);
});

const stateWith = (gameId, path) => stateDocument({ installations: [manualInstallation(gameId, path)] });

function withRuntimes({ gameId, folder, machine, databaseKey = DATABASE_KEY }, run) {
  const options = {
    machine,
    origins: { database: database.origin, databaseKey, storage: storage.origin },
    env: githubEnv(storage),
    state: stateWith(gameId, folder),
    viewport: { width: 1280, height: 900 },
  };
  return world.withHost(options, async ({ host, page }) => {
    await page.goto(host.url);
    await page
      .getByRole("complementary", { name: "Game navigation" })
      .getByRole("button", { name: gameId === "kenshi" ? "Kenshi" : "Valheim" })
      .click();
    await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Runtimes" }).click();
    await page.getByRole("heading", { name: "Runtime versions" }).waitFor();
    await run({ host, page });
  });
}

/** Pictures the part of the tab the step is about. */
async function shoot(page, region, name) {
  await page.getByRole("region", { name: region }).evaluate((element) => element.scrollIntoView({ block: "center" }));
  await screenshot(page, name);
}

const releaseRow = (page, version) => page.getByRole("listitem", { name: `RE_Kenshi ${version}` });
const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );
const githubDownloads = () => storage.requests.filter((url) => url.includes("/releases/download/"));

describe("Runtimes tab", () => {
  it("lists the approved RE_Kenshi releases and downloads one through the native catalog", async () => {
    const machine = await world.machine("runtimes", { kenshi: { version: "1.0.65" } });
    const folder = machine.kenshi;
    await withRuntimes({ gameId: "kenshi", folder, machine }, async ({ host, page }) => {
      const base = page.getByRole("region", { name: "Base game versions" });
      await base.getByText("Kenshi 1.0.65").waitFor();
      await base
        .getByText(
          "steam · detected locally · Steam build 7001 · Profiles keep their own Steam build pin and do not auto-update when Steam changes.",
        )
        .waitFor();
      const section = page.getByRole("region", { name: "RE_Kenshi versions" });
      await section.getByText("Not installed").waitFor();
      await section.getByText("No RE_Kenshi runtime detected").waitFor();
      await releaseRow(page, "0.3.5").waitFor();
      const rows = page.getByRole("list", { name: "RE_Kenshi releases" }).getByRole("listitem");
      assert.deepEqual(await rows.evaluateAll((all) => all.map((row) => row.getAttribute("aria-label"))), [
        "RE_Kenshi 0.3.10",
        "RE_Kenshi 0.3.5",
      ]);
      await releaseRow(page, "0.3.10")
        .getByText("Latest stable · 8.0 MB official package · Matches this Kenshi version")
        .waitFor();
      await releaseRow(page, "0.3.5")
        .getByText("8.0 MB official package · Matches this Kenshi version", { exact: true })
        .waitFor();
      assert.equal(await releaseRow(page, "0.3.10").locator(".badge").textContent(), "Official");
      await page.getByRole("region", { name: "KenshiLua" }).getByText("Planned", { exact: true }).waitFor();
      await shoot(page, "RE_Kenshi versions", "runtimes-kenshi-approved");

      // The native side refuses the built catalog; the download still finds 0.3.10 on GitHub.
      await releaseRow(page, "0.3.10").getByRole("button", { name: "Download" }).click();
      await releaseRow(page, "0.3.10").getByRole("button", { name: "Install" }).waitFor();
      await releaseRow(page, "0.3.10")
        .getByText("Latest stable · Verified and ready locally · Matches this Kenshi version")
        .waitFor();
      assert.equal(await releaseRow(page, "0.3.10").locator(".badge").textContent(), "Cached");
      assert.equal(await page.getByRole("alert").count(), 0);
      assert.deepEqual(githubDownloads(), [
        `/${RE_KENSHI_OWNER}/RE_Kenshi/releases/download/v0.3.10/RE_Kenshi_v0.3.10.zip`,
      ]);
      const cache = join(host.dataDir, "runtime-cache", "re-kenshi", "0.3.10");
      assert.equal(await exists(join(cache, "manifest-v1.json")), true);
      assert.equal(await exists(join(cache, "RE_Kenshi_v0.3.10.zip")), true);
      await shoot(page, "RE_Kenshi versions", "runtimes-kenshi-cached");

      // The installer is a Windows program: Proton runs it in Kenshi's prefix, where it shows the
      // game folder on drive Z:.
      await releaseRow(page, "0.3.10").getByRole("button", { name: "Install" }).click();
      const notice = page.getByRole("status").filter({ hasText: "installer is open" });
      await notice.waitFor();
      await until(async () => (await protonArgs(machine)) !== null, "the stand-in Proton's start");
      assert.deepEqual(await protonArgs(machine), [
        "run",
        join(cache, "re-kenshi-installer-0.3.10.exe"),
        `STEAM_COMPAT_DATA_PATH=${machine.kenshiPrefix}`,
      ]);
      const shown = `Z:${folder.replaceAll("/", "\\")}`;
      assert.equal(
        await notice.locator("span").textContent(),
        `The official RE_Kenshi 0.3.10 installer is open. Select ${shown}, finish its steps, then verify the result.`,
      );
      assert.equal(await notice.locator("strong").textContent(), shown);
      await shoot(page, "RE_Kenshi versions", "runtimes-kenshi-installer");
      await notice.getByRole("button", { name: "Verify installation" }).click();
      await notice.waitFor({ state: "detached" });

      // GitHub's 0.3.5 is not the package the catalog approves: nothing is downloaded.
      await releaseRow(page, "0.3.5").getByRole("button", { name: "Download" }).click();
      await page
        .getByRole("alert")
        .getByText("The official RE_Kenshi 0.3.5 package does not match the digest approved in the tallowbox catalog.")
        .waitFor();
      await releaseRow(page, "0.3.5").getByRole("button", { name: "Download" }).waitFor();
      assert.equal(githubDownloads().length, 1);
      await shoot(page, "RE_Kenshi versions", "runtimes-kenshi-digest-mismatch");
    });
  });

  it("falls back to the native release list without hosted entries", async () => {
    const folder = await makeKenshiFolder(world.folder("KenshiNative"), { version: "1.0.59" });
    await withRuntimes({ gameId: "kenshi", folder, databaseKey: "" }, async ({ page }) => {
      const section = page.getByRole("region", { name: "RE_Kenshi versions" });
      await section
        .getByText(
          "Check for approved RE_Kenshi versions on the tallowbox catalog, or refresh to load a verified package.",
        )
        .waitFor();
      await shoot(page, "RE_Kenshi versions", "runtimes-kenshi-empty");
      await section.locator(".runtime-section-head").getByRole("button", { name: "Check releases" }).click();
      await releaseRow(page, "0.3.10").waitFor();
      const rows = page.getByRole("list", { name: "RE_Kenshi releases" }).getByRole("listitem");
      assert.deepEqual(await rows.evaluateAll((all) => all.map((row) => row.getAttribute("aria-label"))), [
        "RE_Kenshi 0.3.10",
        "RE_Kenshi 0.3.5",
      ]);
      // GitHub's sizes are the real ones; 0.3.5 is the only release the native side knows games for.
      await releaseRow(page, "0.3.10").getByText("Latest stable · 1 KB official package", { exact: true }).waitFor();
      await releaseRow(page, "0.3.5").getByRole("button", { name: "Download" }).click();
      await releaseRow(page, "0.3.5").getByRole("button", { name: "Install" }).waitFor();
      assert.equal(await page.getByRole("alert").count(), 0);
      await shoot(page, "KenshiLua", "runtimes-kenshi-native");
    });
  });

  it("shows Valheim's base game and BepInEx rows", async () => {
    const folder = await makeValheimFolder(world.folder("Valheim"));
    await withRuntimes({ gameId: "valheim", folder }, async ({ page }) => {
      const bepinex = page.getByRole("region", { name: "BepInEx" });
      await bepinex.getByText("Not found in any profile or the game folder").waitFor();
      await bepinex.getByText("Create a BepInEx profile or install a pack to get started.").waitFor();
      await page
        .getByRole("region", { name: "Base game versions" })
        .getByText("Valheim itself is the base required by every profile.")
        .waitFor();
      assert.equal(await page.getByRole("region", { name: "RE_Kenshi versions" }).count(), 0);
      await shoot(page, "BepInEx", "runtimes-valheim");
    });
  });
});
