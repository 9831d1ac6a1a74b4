import { describe, expect, it } from "vitest";
import { sampleDocument, sampleInstallation, sampleProfile } from "./documentFixtures";
import { parseStoredState, StateFormatError } from "./migration";
import { appStateSchema, defaultAppState, profileSchema } from "./schemas";
import { serialiseState } from "./serialise";
import { isTimestamp } from "./timestamp";

describe("timestamps", () => {
  it.each([
    ["2026-01-02T03:04:05Z", true],
    ["2026-01-02T03:04:05.1Z", true],
    ["2024-02-29T00:00:00.5Z", true],
    ["2025-02-29T00:00:00Z", false],
    ["2026-01-02T03:04:05+00:00", false],
    ["2026-01-02T03:04Z", false],
    ["2026-13-01T00:00:00Z", false],
    ["2026-04-31T00:00:00Z", false],
    ["2026-01-01T24:00:00Z", false],
    ["2026-01-01 00:00:00Z", false],
  ])("%s is %s", (text, valid) => expect(isTimestamp(text)).toBe(valid));
});

describe("document rules", () => {
  it.each([
    ["a profile name of 61 characters", sampleDocument({ profiles: [sampleProfile({ name: "x".repeat(61) })] })],
    ["duplicate profile ids", sampleDocument({ profiles: [sampleProfile(), sampleProfile({ name: "Other" })] })],
    [
      "an installation marked invalid",
      sampleDocument({ installations: [sampleInstallation({ validationState: "invalid" })] }),
    ],
    [
      "101 installations",
      sampleDocument({ installations: Array.from({ length: 101 }, (_, i) => sampleInstallation({ id: `i${i}` })) }),
    ],
    [
      "an override path of 4097 characters",
      sampleDocument({
        settings: { ...defaultAppState().settings, installationOverrides: { valheim: "x".repeat(4097) } },
      }),
    ],
    ["an unknown key", { ...defaultAppState(), extra: 1 }],
    ["schemaVersion 3", sampleDocument({ schemaVersion: 3 })],
    ["schemaVersion as text", sampleDocument({ schemaVersion: "2" })],
    ["an identifier of 121 characters", sampleDocument({ lastGameId: "g".repeat(121) })],
    [
      "a profile without seconds in createdAt",
      sampleDocument({ profiles: [sampleProfile({ createdAt: "2026-01-02T03:04Z" })] }),
    ],
  ])("refuses %s", (_, document) => expect(appStateSchema.safeParse(document).success).toBe(false));

  it("counts lengths in UTF-16 code units", () => {
    const astral = "😀".repeat(30); // 60 code units
    expect(profileSchema.safeParse(sampleProfile({ name: astral })).success).toBe(true);
    expect(profileSchema.safeParse(sampleProfile({ name: `${astral}a` })).success).toBe(false);
  });

  it("trims a name before counting it", () => {
    expect(profileSchema.parse(sampleProfile({ name: "  Main  " })).name).toBe("Main");
    expect(profileSchema.safeParse(sampleProfile({ name: ` ${"x".repeat(60)}` })).success).toBe(true);
    expect(profileSchema.safeParse(sampleProfile({ name: "   " })).success).toBe(false);
  });

  it("fills the two newer settings when they are absent", () => {
    const { profileDeleteSkipTyping, sharePlaytimeForCreatorRewards, ...older } = defaultAppState().settings;
    const loaded = parseStoredState(JSON.stringify(sampleDocument({ settings: older })));
    expect(loaded.settings.profileDeleteSkipTyping).toBe(false);
    expect(loaded.settings.sharePlaytimeForCreatorRewards).toBe(true);
    expect(serialiseState(loaded)).toContain('"sharePlaytimeForCreatorRewards": true');
    void profileDeleteSkipTyping;
    void sharePlaytimeForCreatorRewards;
  });
});

describe("shapes the native reader takes", () => {
  const { installationId, launch, ...unlinked } = sampleProfile();
  void installationId;
  void launch;
  const settingsArray = [...Object.values(defaultAppState().settings)];
  const profileArray = [
    "p1",
    "valheim",
    "Main",
    "2026-01-02T03:04:05.678Z",
    "draft",
    null,
    null,
    null,
    [["mod", "local"]],
    ["mod"],
    [],
    [null, []],
    {},
  ];
  const installationArray = [
    "i1",
    "valheim",
    "/games/Valheim",
    "steam",
    "steam-library",
    "valid",
    null,
    null,
    "2026-01-02T03:04:05.678Z",
  ];

  it.each([
    [
      "an installation with buildId and version null",
      sampleDocument({ installations: [sampleInstallation({ buildId: null, version: null })] }),
    ],
    [
      "a profile with productVersion and steamBuildId null",
      sampleDocument({ profiles: [sampleProfile({ productVersion: null, steamBuildId: null })] }),
    ],
    [
      "a profile without installationId",
      sampleDocument({ profiles: [{ ...unlinked, launch: { targetId: null, arguments: [] } }] }),
    ],
    ["a launch without targetId", sampleDocument({ profiles: [sampleProfile({ launch: { arguments: [] } })] })],
    ["a document without lastGameId", (({ lastGameId, ...rest }) => (void lastGameId, rest))(defaultAppState())],
    [
      "settings, installation, profile and references in array form",
      sampleDocument({ settings: settingsArray, installations: [installationArray], profiles: [profileArray] }),
    ],
    [
      "a schema 1 installation with version and verifiedAt null",
      {
        ...sampleDocument({ schemaVersion: 1 }),
        installations: [{ id: "a", gameId: "kenshi", path: "/k", store: "gog", version: null, verifiedAt: null }],
      },
    ],
  ])("loads %s and writes it in the usual form", (_, document) => {
    const loaded = parseStoredState(JSON.stringify(document));
    const written = JSON.parse(serialiseState(loaded));
    expect(written.lastGameId).toBeNull();
    for (const entry of written.installations) expect(Object.values(entry)).not.toContain(null);
    for (const entry of written.profiles) {
      expect(entry.installationId).toBeNull();
      expect(entry.launch).toHaveProperty("targetId");
      expect(entry).not.toHaveProperty("productVersion");
      expect(entry).not.toHaveProperty("steamBuildId");
    }
  });

  it("holds a profile in array form as its object", () => {
    const loaded = parseStoredState(JSON.stringify(sampleDocument({ profiles: [profileArray] })));
    expect(loaded.profiles[0]).toMatchObject({
      id: "p1",
      name: "Main",
      mods: [{ packageId: "mod", versionId: "local" }],
      launch: { targetId: null, arguments: [] },
    });
  });

  it.each([
    ["a profile array of 12 values", sampleDocument({ profiles: [profileArray.slice(0, 12)] })],
    ["a profile array of 14 values", sampleDocument({ profiles: [[...profileArray, 1]] })],
    [
      "a null optional setting",
      sampleDocument({ settings: { ...defaultAppState().settings, profileDeleteSkipTyping: null } }),
    ],
    ["a number as productVersion", sampleDocument({ profiles: [sampleProfile({ productVersion: 7 })] })],
    ["a null mod list", sampleDocument({ profiles: [sampleProfile({ mods: null })] })],
    [
      "an installation without verifiedAt",
      sampleDocument({ installations: [sampleInstallation({ verifiedAt: undefined })] }),
    ],
    ["a document in array form", [2, defaultAppState().settings, null, [], []]],
  ])("still refuses %s", (_, document) =>
    expect(() => parseStoredState(JSON.stringify(document))).toThrow(StateFormatError),
  );
});

describe("migration from schema 1", () => {
  const v1 = {
    schemaVersion: 1,
    settings: defaultAppState().settings,
    lastGameId: "kenshi",
    installations: [
      { id: "a", gameId: "kenshi", path: "/k", store: "gog" },
      { id: "b", gameId: "valheim", path: "/v", store: "steam", version: "0.217", verifiedAt: "2025-05-05T05:05:05Z" },
    ],
    profiles: [sampleProfile({ name: "  Old  " })],
  };

  it("builds a schema 2 document", () => {
    const migrated = parseStoredState(JSON.stringify(v1));
    expect(migrated.schemaVersion).toBe(2);
    expect(migrated.installations).toEqual([
      {
        id: "a",
        gameId: "kenshi",
        path: "/k",
        source: "gog",
        discoveryMethod: "migrated-state-v1",
        validationState: "unknown",
        verifiedAt: "1970-01-01T00:00:00.000Z",
      },
      {
        id: "b",
        gameId: "valheim",
        path: "/v",
        source: "steam",
        discoveryMethod: "migrated-state-v1",
        validationState: "unknown",
        version: "0.217",
        verifiedAt: "2025-05-05T05:05:05Z",
      },
    ]);
    expect(migrated.profiles[0]?.name).toBe("Old");
  });

  it("refuses what schema 2 refuses", () => {
    expect(() =>
      parseStoredState(JSON.stringify({ ...v1, installations: [{ id: "a", gameId: "k", path: "", store: "gog" }] })),
    ).toThrow();
  });

  it("refuses text that is not JSON with a description", () => {
    expect(() => parseStoredState("{not json")).toThrow(
      "The saved data is not complete JSON text (near character 2); it may have been cut short or edited by hand.",
    );
  });
});

describe("serialised form", () => {
  it("writes keys in a fixed order, leaves out absent optional keys, no trailing line break", () => {
    const document = appStateSchema.parse(
      sampleDocument({
        installations: [
          {
            verifiedAt: "2026-01-02T03:04:05.678Z",
            validationState: "valid",
            discoveryMethod: "m",
            source: "steam",
            path: "/v",
            gameId: "valheim",
            id: "i",
            buildId: "42",
          },
        ],
        profiles: [{ ...sampleProfile(), settings: { packId: "pack", isolated: true } }],
      }),
    );
    const text = serialiseState(document);
    expect(text.endsWith("\n")).toBe(false);
    const keysOf = (value: object) => Object.keys(value);
    const parsed = JSON.parse(text);
    expect(keysOf(parsed)).toEqual(["schemaVersion", "settings", "lastGameId", "installations", "profiles"]);
    expect(keysOf(parsed.installations[0])).toEqual([
      "id",
      "gameId",
      "path",
      "source",
      "discoveryMethod",
      "validationState",
      "buildId",
      "verifiedAt",
    ]);
    expect(keysOf(parsed.profiles[0])).toEqual([
      "id",
      "gameId",
      "name",
      "createdAt",
      "status",
      "installationId",
      "mods",
      "loadOrder",
      "runtimes",
      "launch",
      "settings",
    ]);
    expect(keysOf(parsed.profiles[0].settings)).toEqual(["packId", "isolated"]);
    expect(text).toContain('\n  "settings": {\n    "theme": "dark",');
  });

  it("refuses to serialise an invalid document", () => {
    expect(() => serialiseState(sampleDocument({ profiles: [sampleProfile({ name: "" })] }) as never)).toThrow();
  });
});
