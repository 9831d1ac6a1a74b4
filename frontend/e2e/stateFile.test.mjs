// State files as the native reader takes them: null or left-out optional keys load in the page, and
// a file the page refuses is reported in plain words with its path, left as it was.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld();

const withState = (state, run) => world.withHost({ state }, run);

const SIZES = [
  [1440, 900],
  [1024, 640],
];

async function screenshots(page, name) {
  for (const [width, height] of SIZES) {
    await page.setViewportSize({ width, height });
    await screenshot(page, `${name}-${width}x${height}`);
  }
}

const settings = { theme: "dark", contextPanel: true, restoreWorkspace: true, installationOverrides: {} };
const profile = (overrides) => ({
  id: "p-hardcore",
  gameId: "valheim",
  name: "Hardcore",
  createdAt: "2026-01-02T03:04:05.678Z",
  status: "draft",
  mods: [],
  loadOrder: [],
  runtimes: [],
  launch: { arguments: [] },
  settings: {},
  ...overrides,
});

describe("state file shapes", () => {
  it("loads null and left-out optional keys as none and leaves the file as it was", async () => {
    const text = JSON.stringify({
      schemaVersion: 2,
      settings,
      installations: [
        {
          id: "i1",
          gameId: "valheim",
          path: "/games/Valheim",
          source: "manual",
          discoveryMethod: "manual",
          validationState: "unknown",
          version: null,
          buildId: null,
          verifiedAt: "2026-01-02T03:04:05.678Z",
        },
      ],
      profiles: [
        profile({ steamBuildId: null, productVersion: null }),
        [
          "p-array",
          "kenshi",
          "Array Form",
          "2026-01-02T03:04:05Z",
          "draft",
          null,
          null,
          null,
          [],
          [],
          [],
          [null, []],
          {},
        ],
      ],
    });
    await withState(text, async ({ page, host }) => {
      await page.goto(host.url);
      const rail = page.getByRole("complementary", { name: "Game navigation" });
      await rail.waitFor();
      assert.equal(await readFile(host.stateFile, "utf8"), text);

      // The first change writes the document in the page's own form.
      await rail.getByRole("button", { name: "Kenshi" }).click();
      await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "Open Array Form" }).waitFor();
      await until(
        async () => JSON.parse(await readFile(host.stateFile, "utf8")).lastGameId === "kenshi",
        "the first save",
      );
      const saved = JSON.parse(await readFile(host.stateFile, "utf8"));
      assert.deepEqual(Object.keys(saved.installations[0]), [
        "id",
        "gameId",
        "path",
        "source",
        "discoveryMethod",
        "validationState",
        "verifiedAt",
      ]);
      assert.deepEqual(
        saved.profiles.map((p) => [p.name, p.installationId, p.launch.targetId, "productVersion" in p]),
        [
          ["Hardcore", null, null, false],
          ["Array Form", null, null, false],
        ],
      );
    });
  });

  // A file the page's schemas refuse, and one the native reader refuses before the page sees it.
  const REFUSED = [
    [
      "the page",
      {
        schemaVersion: 2,
        settings,
        lastGameId: null,
        installations: [],
        profiles: [profile({ createdAt: "yesterday" })],
      },
      "The creation time of profile 1 (“Hardcore”) is not a time Tallowbox can read (like 2026-01-02T03:04:05Z).",
      "state-file-refused",
    ],
    [
      "the native reader",
      {
        schemaVersion: 2,
        settings: { ...settings, theme: "light" },
        lastGameId: null,
        installations: [],
        profiles: [],
      },
      "Invalid settings, installation, or profile limit.",
      "state-file-refused-native",
    ],
  ];
  for (const [reader, document, words, shot] of REFUSED) {
    it(`reports a file ${reader} refuses in plain words with its path, leaving it as it was`, async () => {
      const text = JSON.stringify(document);
      await withState(text, async ({ page, host }) => {
        await page.goto(host.url);
        await page.getByRole("heading", { name: "Local data could not be loaded" }).waitFor();
        assert.equal(await page.getByRole("alert").textContent(), words);
        assert.equal(await page.locator(".startup-file code").textContent(), host.stateFile);
        await screenshots(page, shot);
        assert.equal(await readFile(host.stateFile, "utf8"), text);
      });
    });
  }
});
