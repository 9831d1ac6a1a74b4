import { describe, expect, it } from "vitest";
import type { Profile } from "../../state/schemas";
import { enablesReKenshi, isKenshiProfileRunning, kenshiSessionLine } from "./kenshiSession";

const withRuntimes = (ids: string[]) =>
  ({ runtimes: ids.map((runtimeId) => ({ runtimeId, versionRequirement: "*" })) }) as Profile;

describe("Kenshi session rules", () => {
  it.each([
    [["re-kenshi"], true],
    [[], false],
    [["bepinex"], false],
  ])("runtimes %j turn RE_Kenshi %s", (ids, on) => {
    expect(enablesReKenshi(withRuntimes(ids))).toBe(on);
  });

  it.each([
    ["steam", "Kenshi session via Steam"],
    ["direct", "Kenshi session (direct exe)"],
    [null, "Kenshi session"],
  ] as const)("method %s reads %s", (method, line) => {
    expect(kenshiSessionLine({ running: true, method })).toBe(line);
  });

  it.each([
    [{ running: true, profileId: "a" }, "a", true],
    [{ running: false, profileId: "a" }, "a", false],
    [{ running: true, profileId: "b" }, "a", false],
    [null, "a", false],
  ])("status %j runs %s: %s", (status, id, running) => {
    expect(isKenshiProfileRunning(status, id)).toBe(running);
  });
});
