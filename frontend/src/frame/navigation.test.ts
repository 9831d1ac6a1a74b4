import { describe, expect, it } from "vitest";
import { effectiveArea, initialNavigation, visibleTab, workspaceTabs } from "../context/navigation";
import { gameRegistry } from "../games/registry";
import { kenshiAdapter } from "../games/kenshi/adapter";
import { runtimeLabel } from "../games/profiles/profileRules";
import { valheimAdapter } from "../games/valheim/adapter";
import { newProfile } from "../state/factories";
import { defaultAppState } from "../state/schemas";
import { detailsContent } from "./details";

const stateWith = (lastGameId: string | null, restoreWorkspace: boolean) => {
  const state = defaultAppState();
  return { ...state, lastGameId, settings: { ...state.settings, restoreWorkspace } };
};

describe("navigation rules", () => {
  it.each([
    ["valheim", true, { kind: "game", gameId: "valheim" }],
    ["icarus", true, { kind: "home" }],
    ["valheim", false, { kind: "home" }],
    [null, true, { kind: "home" }],
  ] as const)("last game %s with restore %s opens %j", (lastGameId, restore, expected) => {
    expect(effectiveArea(initialNavigation, stateWith(lastGameId, restore), gameRegistry)).toEqual(expected);
  });

  it("lets the user's choice win over the restore rule", () => {
    expect(
      effectiveArea({ ...initialNavigation, area: { kind: "play" } }, stateWith("valheim", true), gameRegistry),
    ).toEqual({ kind: "play" });
  });

  it("gives Valheim no Mods tab and shows Discover instead", () => {
    expect(workspaceTabs(valheimAdapter)).toEqual(["Overview", "Discover", "Profiles", "Runtimes"]);
    expect(workspaceTabs(kenshiAdapter)).toEqual(["Overview", "Discover", "Profiles", "Mods", "Runtimes"]);
    expect(visibleTab(valheimAdapter, "Mods")).toBe("Discover");
    expect(visibleTab(kenshiAdapter, "Mods")).toBe("Mods");
  });

  it("registers the two games in order with their ids checked", () => {
    expect(gameRegistry.games().map((game) => game.id)).toEqual(["kenshi", "valheim"]);
    expect(() => gameRegistry.register({ ...kenshiAdapter, game: { ...kenshiAdapter.game, id: "Bad Id" } })).toThrow();
    expect(() => gameRegistry.register(kenshiAdapter)).toThrow();
  });
});

describe("details panel", () => {
  const valheimProfile = {
    ...newProfile("valheim", "Vikings", valheimAdapter.profileSeed("bepinex")),
    mods: [{ packageId: "jotunn", versionId: "2.20.0" }],
  };
  const state = { ...defaultAppState(), profiles: [valheimProfile] };
  const game = { kind: "game", gameId: "valheim" } as const;

  it("shows the selected mod of the opened profile, or a local stand-in when the profile dropped it", () => {
    const navigation = {
      ...initialNavigation,
      detailsKind: "mod" as const,
      openedProfileId: valheimProfile.id,
      selectedModId: "jotunn",
    };
    expect(detailsContent(game, navigation, state)).toMatchObject({
      kind: "mod",
      mod: { packageId: "jotunn", versionId: "2.20.0" },
    });
    expect(detailsContent(game, { ...navigation, selectedModId: "gone" }, state)).toMatchObject({
      mod: { packageId: "gone", versionId: "local" },
    });
    expect(detailsContent({ kind: "game", gameId: "kenshi" }, navigation, state)).toBeNull();
  });

  it("shows warnings only when there are some", () => {
    const navigation = { ...initialNavigation, detailsKind: "warnings" as const, inspection: { warnings: [] } };
    expect(detailsContent(game, navigation, state)).toBeNull();
    const warned = { ...navigation, inspection: { warnings: [{ code: "W", message: "m" }] } };
    expect(detailsContent(game, warned, state)).toEqual({ kind: "warnings", warnings: [{ code: "W", message: "m" }] });
    expect(detailsContent({ kind: "home" }, warned, state)).toBeNull();
  });

  it.each([
    [newProfile("kenshi", "K", kenshiAdapter.profileSeed("re-kenshi")), "RE_Kenshi"],
    [newProfile("valheim", "V", valheimAdapter.profileSeed("bepinex")), "BepInEx"],
    [newProfile("valheim", "V"), "Default Valheim"],
    [newProfile("kenshi", "K"), "Vanilla Kenshi"],
  ])("runtime label %#", (profile, label) =>
    expect(runtimeLabel(profile, gameRegistry.adapter(profile.gameId)!)).toBe(label),
  );
});
