// A walk over the library, Add game, Play and Downloads pages with a few stored profiles and a
// recent play, clicking through as a user would.
import assert from "node:assert/strict";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { makeKenshiFolder } from "./support/fixtures.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";
import { manualInstallation, stateDocument } from "./support/stateDocument.mjs";

const world = browserWorld();

const profile = (id, gameId, name, mods, change = {}) => ({
  id,
  gameId,
  name,
  createdAt: "2026-12-01T00:00:00.000Z",
  status: "draft",
  installationId: null,
  mods: mods.map((packageId) => ({ packageId, versionId: "1" })),
  loadOrder: [],
  runtimes: [],
  launch: { targetId: null, arguments: [] },
  settings: {},
  ...change,
});

function documentWith(kenshiFolder) {
  return stateDocument({
    installations: [manualInstallation("kenshi", kenshiFolder)],
    profiles: [
      profile("nomads", "kenshi", "Nomad Run", ["Dark UI.mod", "Recruit Prisoners.mod"], {
        settings: { artTemplateId: "lake-boat" },
      }),
      // The plugin sync keeps a BepInEx profile's mods to its workspace, which holds none here.
      profile("hearth", "valheim", "Hearth and Home", ["bepinex"], {
        runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
      }),
      profile("plain", "valheim", "Plain Viking", ["Jotunn"]),
    ],
  });
}

const PLAYS = [
  {
    profileId: "hearth",
    gameId: "valheim",
    profileName: "Hearth and Home",
    mode: "profile",
    playedAt: "2026-12-10T10:00:00.000Z",
  },
  {
    profileId: "gone",
    gameId: "valheim",
    profileName: "Deleted",
    mode: "vanilla",
    playedAt: "2026-12-09T10:00:00.000Z",
  },
  {
    profileId: "nomads",
    gameId: "kenshi",
    profileName: "Nomad Run",
    mode: "profile",
    playedAt: "2026-12-08T10:00:00.000Z",
  },
];

const rail = (page) => page.getByRole("complementary", { name: "Game navigation" });

describe("library, play and downloads pages", () => {
  it("walks Home, a profile card, Add game, Play and Downloads", async () => {
    const kenshiFolder = await makeKenshiFolder(world.folder("Kenshi"));
    await world.withHost(
      { state: documentWith(kenshiFolder), viewport: { width: 1280, height: 900 } },
      async ({ host, page }) => {
        // The page mirrors each Kenshi profile's mods.cfg into the document, so the file holds the list.
        const nomads = join(host.dataDir, "profiles", "kenshi", "nomads");
        await mkdir(nomads, { recursive: true });
        await writeFile(join(nomads, "mods.cfg"), "Dark UI.mod\nRecruit Prisoners.mod\n");
        await page.goto(host.url);
        await page.evaluate(
          (plays) => window.localStorage.setItem("tallowbox.desktop.recent-plays.v1", JSON.stringify(plays)),
          PLAYS,
        );
        await page.reload();

        // Home: the games with their lines, then a card per profile.
        await page.getByRole("heading", { name: "Home", level: 1 }).waitFor();
        const gamesList = page.getByRole("region", { name: "Games" });
        await gamesList.getByText("1 profiles · install connected").waitFor();
        await gamesList.getByText("2 profiles · not connected").waitFor();
        const profiles = page.getByRole("region", { name: "Local profiles" });
        await profiles.getByText("3 profiles", { exact: true }).waitFor();
        assert.deepEqual(await profiles.locator(".profile-card-text span").allTextContents(), [
          "Kenshi · 2 mods",
          "Valheim · 0 mods",
          "Valheim · 1 mod",
        ]);
        await screenshot(page, "walk-home");

        await profiles.getByRole("button", { name: /Hearth and Home/ }).click();
        await page.getByRole("heading", { name: "Hearth and Home" }).waitFor();
        await until(
          async () => JSON.parse(await readFile(host.stateFile, "utf8")).lastGameId === "valheim",
          "the last game saved",
        );

        await rail(page).getByRole("button", { name: "Add game" }).click();
        await page.getByRole("heading", { name: "Add game", level: 1 }).waitFor();
        await page.getByText("Connect and manage game installs here.").waitFor();
        await page.getByText("Kenshi and Valheim are supported now. More games will appear here when ready.").waitFor();
        await screenshot(page, "walk-add-game");

        // Play: the deleted profile's play is skipped; Valheim cannot play without its folder.
        await rail(page).getByRole("button", { name: "Play" }).click();
        await page.getByRole("heading", { name: "Play", level: 1 }).waitFor();
        const recent = page.getByRole("region", { name: "Recently played" });
        await recent.getByText("Valheim · 0 mods").waitFor();
        await recent.getByText("Kenshi · 2 mods").waitFor();
        assert.equal(await recent.getByText("Deleted").count(), 0);
        const playButtons = recent.getByRole("button", { name: "Play" });
        assert.deepEqual(await playButtons.evaluateAll((all) => all.map((button) => button.disabled)), [true, false]);
        await page.getByRole("region", { name: "Running sessions" }).getByText("No sessions running").waitFor();
        await screenshot(page, "walk-play");
        await recent.getByRole("button", { name: /Nomad Run/ }).click();
        await page.getByRole("heading", { name: "Nomad Run" }).waitFor();

        await page.locator(".account-button").click();
        await page.getByRole("menu", { name: "User menu" }).getByRole("menuitem", { name: "Downloads" }).click();
        await page.getByRole("heading", { name: "Downloads", level: 1 }).waitFor();
        await page.getByText("0 jobs in the queue").waitFor();
        await page
          .getByText("Soft launch: remote downloads are not available yet. An empty queue here is expected.")
          .waitFor();
        await page.getByText("No downloads yet").waitFor();
        await screenshot(page, "walk-downloads");
      },
    );
  });
});
