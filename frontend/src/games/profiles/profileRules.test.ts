import { describe, expect, it } from "vitest";
import type { GameAdapter, GameRuntime } from "../../context/games";
import { newProfile, PLAIN_SEED } from "../../state/factories";
import {
  canSaveRename,
  createNameError,
  headerLine,
  isDuplicateRename,
  modCountText,
  playLabel,
  normaliseProfileName,
  runtimeLabel,
} from "./profileRules";

const framework = (id: string, name: string): GameRuntime => ({ id, name, kind: "framework" });
const LABELS: Record<string, Pick<GameAdapter, "runtimes" | "vanillaLabel">> = {
  valheim: {
    vanillaLabel: "Default Valheim",
    runtimes: [{ id: "base-valheim", name: "Valheim", kind: "base-game" }, framework("bepinex", "BepInEx")],
  },
  kenshi: {
    vanillaLabel: "Vanilla Kenshi",
    runtimes: [framework("re-kenshi", "RE_Kenshi"), framework("kenshi-lua", "KenshiLua")],
  },
};

const valheim = [newProfile("valheim", "Main"), newProfile("valheim", "Hardcore Run")];

describe("create name check", () => {
  it.each([
    ["   ", "Enter a profile name."],
    ["main", "A profile with this name already exists."],
    ["  HARDCORE RUN ", "A profile with this name already exists."],
    ["Hardcore  Run", null],
    ["New one", null],
  ])("%j → %s", (typed, expected) => expect(createNameError(typed, valheim)).toBe(expected));

  it("allows the same name in the other game", () => {
    expect(createNameError("Main", [newProfile("kenshi", "Other")])).toBeNull();
  });
});

describe("rename normalisation", () => {
  it.each([
    ["  a \t b\n c  ", "a b c"],
    ["   ", ""],
    ["x".repeat(70), "x".repeat(60)],
  ])("%j → %j", (typed, expected) => expect(normaliseProfileName(typed)).toBe(expected));

  it.each([
    ["Hardcore  Run", "Hardcore Run", false, "same name after normalising"],
    ["main", "Hardcore Run", false, "duplicate of another"],
    ["MAIN", "Main", true, "letter case of itself"],
    ["Fresh", "Main", true, "new name"],
    ["  ", "Main", false, "blank"],
  ])("%j from %j → %s (%s)", (typed, current, expected) =>
    expect(canSaveRename(typed, current, valheim, false)).toBe(expected),
  );

  it("reports duplicates other than the current name", () => {
    expect(isDuplicateRename("main", "Hardcore Run", valheim)).toBe(true);
    expect(isDuplicateRename("main", "MAIN", valheim)).toBe(false);
  });

  it("is disabled while saving", () => expect(canSaveRename("Fresh", "Main", valheim, true)).toBe(false));
});

const withRuntime = (runtimeId: string) => ({ ...PLAIN_SEED, runtimes: [{ runtimeId, versionRequirement: "local" }] });

describe("labels", () => {
  it.each([
    [newProfile("valheim", "a", withRuntime("bepinex")), "BepInEx"],
    [newProfile("valheim", "a"), "Default Valheim"],
    [newProfile("kenshi", "a", withRuntime("re-kenshi")), "RE_Kenshi"],
    [newProfile("kenshi", "a"), "Vanilla Kenshi"],
  ])("runtime label %#", (profile, label) => expect(runtimeLabel(profile, LABELS[profile.gameId]!)).toBe(label));

  it.each([
    [[], "0 mods"],
    [
      [
        { packageId: "BepInEx", versionId: "1" },
        { packageId: "jotunn", versionId: "2" },
      ],
      "1 mod",
    ],
    [
      [
        { packageId: "a", versionId: "1" },
        { packageId: "b", versionId: "2" },
      ],
      "2 mods",
    ],
  ])("mod count %#", (mods, text) =>
    expect(modCountText({ ...newProfile("valheim", "a"), mods }, LABELS.valheim)).toBe(text),
  );

  it.each([
    [true, true, false, "Running"],
    [false, true, false, "Launching…"],
    [false, true, true, "…"],
    [false, false, true, "Play"],
  ])("play button running %s launching %s compact %s", (running, launching, compact, label) =>
    expect(playLabel(running, launching, compact)).toBe(label),
  );
});

describe("open profile line", () => {
  it.each([
    ["Valheim", "BepInEx", 1, undefined, false, "Valheim · BepInEx · 1 mod"],
    ["Valheim", "BepInEx", 2, "0.218.15", true, "Valheim · BepInEx · 2 mods · 0.218.15 · running"],
    ["Kenshi", "RE_Kenshi", 0, "Build 7", false, "Kenshi · RE_Kenshi · 0 mods · Build 7"],
  ])("%s %s %i", (game, runtime, count, pin, running, line) =>
    expect(headerLine(game, runtime, count, pin, running)).toBe(line),
  );
});
