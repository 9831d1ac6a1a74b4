import { describe, expect, it } from "vitest";
import { gameRegistry } from "../../games/registry";
import type { RecentPlay } from "../../context/recentLists";
import { defaultAppState, type Installation, type Profile } from "../../state/schemas";
import {
  gameRowLine,
  installationBadge,
  livePlays,
  profileCardLine,
  recentPlayLine,
  type SwitchKey,
  switchTicked,
  withSwitch,
} from "./libraryRules";

const profile = (id: string, gameId: string, modIds: string[]): Profile => ({
  id,
  gameId,
  name: id,
  createdAt: "2026-01-01T00:00:00.000Z",
  status: "draft",
  installationId: null,
  mods: modIds.map((packageId) => ({ packageId, versionId: "1" })),
  loadOrder: [],
  runtimes: [],
  launch: { targetId: null, arguments: [] },
  settings: {},
});

const play = (profileId: string, gameId: string, mode: RecentPlay["mode"]): RecentPlay => ({
  profileId,
  gameId,
  profileName: profileId,
  mode,
  playedAt: "2026-01-01T00:00:00.000Z",
});

describe("library lines", () => {
  it.each([
    [1, false, "1 profiles · not connected"],
    [0, true, "0 profiles · install connected"],
    [3, true, "3 profiles · install connected"],
  ])("%i profiles, connected %s", (count, connected, line) => {
    expect(gameRowLine(count, connected)).toBe(line);
  });

  it.each([
    ["valheim", ["BepInEx"], "Valheim · 0 mods"],
    ["kenshi", ["a"], "Kenshi · 1 mod"],
    ["kenshi", ["a", "re-kenshi", "bepinex"], "Kenshi · 2 mods"],
    ["other", ["bepinex"], "other · 1 mod"],
  ])("card of %s with %j", (gameId, mods, line) => {
    expect(profileCardLine(gameRegistry.adapter(gameId), profile("p", gameId, mods))).toBe(line);
  });

  it.each([
    ["valheim", "vanilla", ["a"], false, "Valheim · Vanilla"],
    ["valheim", "profile", ["bepinex", "a"], true, "Valheim · 1 mod · running"],
    ["kenshi", "vanilla", ["a", "b"], false, "Kenshi · 2 mods"],
  ] as const)("recent play of %s in %s mode", (gameId, mode, mods, running, line) => {
    expect(
      recentPlayLine(gameRegistry.adapter(gameId), play("p", gameId, mode), profile("p", gameId, [...mods]), running),
    ).toBe(line);
  });

  it("skips recent plays of deleted profiles", () => {
    const kept = profile("kept", "kenshi", []);
    const pairs = livePlays([play("gone", "kenshi", "profile"), play("kept", "kenshi", "profile")], [kept]);
    expect(pairs.map((pair) => pair.profile.id)).toEqual(["kept"]);
  });

  it("names the installation's source and check, or its absence", () => {
    const installation = { source: "steam", validationState: "valid" } as Installation;
    expect(installationBadge(installation)).toBe("steam · valid");
    expect(installationBadge(undefined)).toBe("Not detected");
  });
});

describe("settings switches", () => {
  const settings = defaultAppState().settings;
  it.each<[SwitchKey, boolean, boolean]>([
    ["restoreWorkspace", true, true],
    ["restoreWorkspace", false, false],
    ["contextPanel", true, true],
    ["profileDeleteSkipTyping", false, true],
    ["profileDeleteSkipTyping", true, false],
    ["sharePlaytimeForCreatorRewards", true, false],
    ["sharePlaytimeForCreatorRewards", false, true],
  ])("ticking %s %s stores %s", (key, ticked, stored) => {
    const next = withSwitch(settings, key, ticked);
    expect(next[key]).toBe(stored);
    expect(switchTicked(next, key)).toBe(ticked);
  });
});
