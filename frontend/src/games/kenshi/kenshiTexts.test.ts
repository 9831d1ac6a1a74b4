import { describe, expect, it } from "vitest";
import type { InstalledMod } from "./records";
import {
  addLabel,
  installNotice,
  isHiddenTestModule,
  enableListKeys,
  isInEnableList,
  loadOrderDescription,
  requirementLines,
} from "./kenshiTexts";

const cfg = { profileId: "p", path: "mods.cfg", exists: true, entryCount: 0, text: "" };

describe("install notice", () => {
  it.each([
    [false, false, "Installed Walls. Added Walls.mod to this profile’s enable list."],
    [
      true,
      false,
      "Installed Walls (replaced existing; backup kept in Tallowbox's data folder). Added Walls.mod to this profile’s enable list.",
    ],
    [
      false,
      true,
      "Installed Walls. Added Walls.mod to this profile’s enable list. Play applies that list when you launch.",
    ],
  ])("replaced %s, outside the panel %s", (replacedExisting, outside, text) =>
    expect(
      installNotice({ folderName: "Walls", moduleFilenames: ["Walls.mod"], replacedExisting, modsCfg: cfg }, !outside),
    ).toBe(text),
  );

  it("joins several modules", () =>
    expect(
      installNotice(
        { folderName: "Pack", moduleFilenames: ["a.mod", "b.mod"], replacedExisting: false, modsCfg: cfg },
        true,
      ),
    ).toContain("Added a.mod, b.mod to"));
});

describe("load order description", () => {
  it.each([
    [
      1,
      0,
      "(1 mod)",
      " Other profiles’ folders can still appear in the Kenshi launcher list; they stay unchecked unless they are here.",
    ],
    [0, 1, "(0 mods)", " 1 other folder is on the shared install and can still appear in the Kenshi list unchecked."],
    [3, 2, "(3 mods)", " 2 other folders are on the shared install and can still appear in the Kenshi list unchecked."],
  ])("%i mods, %i other folders", (count, others, countText, tail) => {
    const text = loadOrderDescription(count, others);
    expect(text).toContain(`enables on Play ${countText}.`);
    expect(text.endsWith(`(folders on disk stay).${tail}`)).toBe(true);
  });
});

describe("names", () => {
  it.each([
    ["Walls.mod", "Add to profile: Walls.mod"],
    ["Kenshi Mod 030.mod", "Add to profile: Kenshi Mod 030.mod"],
  ])("%s", (module, expected) => expect(addLabel(module)).toBe(expected));
});

describe("hidden test module", () => {
  it.each([
    ["tallowboxsmoke.mod", true],
    ["  TallowBox_Smoke.MOD ", true],
    ["tallowbox - smoke", true],
    ["tallowbox smoke test v2.mod", true],
    ["tallowbox smoker.mod", true],
    ["tallowboxsmoker.mod", false],
    ["smoke.mod", false],
    ["Walls.mod", false],
  ])("%j is hidden: %s", (name, hidden) => expect(isHiddenTestModule(name)).toBe(hidden));
});

describe("enable list membership", () => {
  it.each([
    ["Walls.mod", ["walls.MOD"], true],
    ["Walls.mod", ["Walls.mod "], false],
    ["Walls.mod", [], false],
    ["WALLS.mod", ["Roads.mod", "walls.mod"], true],
  ])("%j in %j", (name, entries, found) => expect(isInEnableList(name, enableListKeys(entries))).toBe(found));
});

describe("requirement lines", () => {
  const mod = (runtimeRequirements: string[], extensions: number): InstalledMod => ({
    id: "m",
    displayName: "M",
    moduleFilename: "m.mod",
    source: "native",
    enabled: false,
    runtimeRequirements,
    nativeExtensions: Array.from({ length: extensions }, () => ({})),
  });
  it.each([
    [[], 0, []],
    [["re-kenshi"], 0, ["Requires RE_Kenshi"]],
    [["re-kenshi"], 1, ["Requires RE_Kenshi · 1 native extension"]],
    [
      ["re-kenshi", "bepinex"],
      2,
      ["Requires RE_Kenshi · 2 native extensions", "Requires BepInEx · 2 native assemblies"],
    ],
    [["bepinex"], 1, ["Requires BepInEx · 1 native assembly"]],
  ])("%j with %i native parts", (requirements, extensions, lines) =>
    expect(requirementLines(mod(requirements, extensions))).toEqual(lines),
  );
});
