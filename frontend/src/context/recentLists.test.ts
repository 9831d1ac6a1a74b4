// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { normaliseRecentList, RECENT_PLAYS_KEY, recentListShapes, recentPlays } from "./recentLists";

const play = (profileId: string, playedAt: string, overrides: Record<string, unknown> = {}) => ({
  profileId,
  gameId: "valheim",
  profileName: `Profile ${profileId}`,
  mode: "profile",
  playedAt,
  ...overrides,
});

afterEach(() => window.localStorage.clear());

describe("recent lists", () => {
  it.each([
    ["not an array", { a: 1 }, []],
    ["a blank profile name", [play("a", "2026-01-01T00:00:00Z", { profileName: "   " })], []],
    ["an unknown mode", [play("a", "2026-01-01T00:00:00Z", { mode: "modded" })], []],
    ["a time that is not a date", [play("a", "yesterday")], []],
    ["an empty profile id", [play("", "2026-01-01T00:00:00Z")], []],
  ])("drops %s", (_, value, expected) => expect(normaliseRecentList(recentListShapes.plays, value)).toEqual(expected));

  it("keeps the first entry of a profile, trims names, rewrites times and sorts newest first", () => {
    const list = normaliseRecentList(recentListShapes.plays, [
      play("a", "2026-01-01T00:00:00Z", { profileName: "  Alpha  " }),
      play("b", "2026-03-01T00:00:00+01:00"),
      play("a", "2026-05-01T00:00:00Z"),
    ]);
    expect(list).toEqual([
      { ...play("b", "2026-02-28T23:00:00.000Z") },
      { ...play("a", "2026-01-01T00:00:00.000Z"), profileName: "Alpha" },
    ]);
  });

  it("keeps the eight newest of ten plays and moves a replayed profile to the front", () => {
    for (let i = 0; i < 10; i += 1)
      recentPlays.record(`p${i}`, "valheim", `P${i}`, "vanilla", new Date(Date.UTC(2026, 0, 1 + i)).toISOString());
    const ids = recentPlays.read().map((entry) => entry.profileId);
    expect(ids).toEqual(["p9", "p8", "p7", "p6", "p5", "p4", "p3", "p2"]);
    recentPlays.record("p4", "valheim", "P4", "profile", "2026-02-01T00:00:00Z");
    const again = recentPlays.read();
    expect(again.map((entry) => entry.profileId)).toEqual(["p4", "p9", "p8", "p7", "p6", "p5", "p3", "p2"]);
    expect(again.filter((entry) => entry.profileId === "p4")).toHaveLength(1);
  });

  it("reads a stored value that is not JSON as empty", () => {
    window.localStorage.setItem(RECENT_PLAYS_KEY, "{nope");
    expect(recentPlays.read()).toEqual([]);
  });
});
