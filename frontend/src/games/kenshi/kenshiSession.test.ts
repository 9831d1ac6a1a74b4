import { describe, expect, it } from "vitest";
import type { Profile } from "../../state/schemas";
import { enablesReKenshi, isKenshiLaunchUnderWay, isKenshiProfileRunning, kenshiSessionLine } from "./kenshiSession";
import { kenshiSessionStatusSchema } from "./records";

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
    ["steam", false, "Kenshi session via Steam"],
    ["direct", false, "Kenshi session (direct exe)"],
    [null, false, "Kenshi session"],
    ["steam", true, "Kenshi starting via Steam…"],
  ] as const)("method %s, launching %s, reads %s", (method, launching, line) => {
    expect(kenshiSessionLine({ running: !launching, method, launching })).toBe(line);
  });

  it.each([
    [{ running: true, profileId: "a", launching: false }, "a", true],
    [{ running: false, profileId: "a", launching: false }, "a", false],
    [{ running: true, profileId: "b", launching: false }, "a", false],
    [{ running: false, profileId: "a", launching: true }, "a", false],
    [null, "a", false],
  ])("status %j runs %s: %s", (status, id, running) => {
    expect(isKenshiProfileRunning(status, id)).toBe(running);
  });

  it.each([
    [{ running: false, launching: true }, true],
    [{ running: true, processId: 7, launching: false }, false],
    // An answer from before the field was added.
    [{ running: false }, false],
  ])("status %j is a launch under way: %s", (answer, underWay) => {
    const status = kenshiSessionStatusSchema.parse(answer);
    expect(isKenshiLaunchUnderWay(status)).toBe(underWay);
  });
});
