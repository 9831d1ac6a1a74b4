import { describe, expect, it } from "vitest";
import { newProfile } from "../../state/factories";
import { incompatiblePackError, packFormError, packWorkingLine, uniquePackName } from "./packRules";
import { valheimAdapter } from "./adapter";

describe("unique pack names", () => {
  const sixty = "x".repeat(60);
  it.each([
    ["free name is only normalised", "My  Pack", ["Other"], "My Pack"],
    ["taken name ignoring case gets 2", "My  Pack", ["my pack"], "My Pack 2"],
    ["2 taken gives 3", "My Pack", ["My Pack", "My Pack 2"], "My Pack 3"],
    ["60 characters are cut to 58 before the suffix", sixty, [sixty], `${"x".repeat(58)} 2`],
    ["over-long typed names are cut to 60", "y".repeat(70), [], "y".repeat(60)],
  ])("%s", (_name, typed, taken, expected) => expect(uniquePackName(typed, taken)).toBe(expected));
});

describe("pack form checks", () => {
  const existing = [newProfile("valheim", "My Pack", valheimAdapter.profileSeed("bepinex"))];
  it.each([
    ["   ", true, "Enter a profile name."],
    [" my pack ", true, "A profile with this name already exists."],
    ["My  Pack", true, null],
    ["Fresh", false, "Connect Valheim on this PC before installing a pack."],
    ["Fresh", true, null],
  ])("%j (valid install %s)", (typed, valid, error) => expect(packFormError(typed, existing, valid)).toBe(error));

  it("explains an incompatible pack", () => {
    expect(incompatiblePackError("Pack needs Steam build 100.")).toEqual({
      code: "PACK_GAME_VERSION",
      message: "Pack needs Steam build 100. Create a new profile only when the connected install matches the pack.",
    });
  });
});

describe("pack install progress line", () => {
  it.each([
    ["import", 0, "Copying the pack folder into Tallowbox… 0 s"],
    ["import", 59.9, "Copying the pack folder into Tallowbox… 59 s"],
    ["install", 65, "Installing the pack into the new profile… 1 min 05 s"],
    ["record", 3600, "Saving the new profile… 60 min 00 s"],
    ["install", -2, "Installing the pack into the new profile… 0 s"],
  ] as const)("%s after %s s", (step, seconds, line) => expect(packWorkingLine(step, seconds)).toBe(line));
});
