import { describe, expect, it } from "vitest";
import { newProfile } from "./factories";
import type { Profile } from "./schemas";
import { fakeInspection } from "./inspectionFixtures";
import {
  dismissalKey,
  ensurePin,
  mismatchTexts,
  packCompatibility,
  pinLabel,
  showsMismatchBanner,
  updatePin,
} from "./pins";

const profile = (pin: { steamBuildId?: string; productVersion?: string } = {}): Profile => ({
  ...newProfile("valheim", "Main"),
  ...pin,
});

describe("pin label", () => {
  it.each([
    [{ productVersion: " 0.217 ", steamBuildId: "1" }, "0.217"],
    [{ steamBuildId: " 42 " }, "Steam build 42"],
    [{}, undefined],
  ])("%j → %s", (pin, label) => expect(pinLabel(profile(pin))).toBe(label));
});

describe("ensure pin", () => {
  const valid = fakeInspection({ buildId: "200", version: "0.218" });
  it.each<
    [
      string,
      Profile,
      ReturnType<typeof fakeInspection> | null,
      { steamBuildId?: string; productVersion?: string } | "same",
    ]
  >([
    ["pins an unpinned profile", profile(), valid, { steamBuildId: "200", productVersion: "0.218" }],
    [
      "keeps its own version when the inspection has none",
      profile({ productVersion: "mine" }),
      fakeInspection({ buildId: "200" }),
      { steamBuildId: "200", productVersion: "mine" },
    ],
    ["never re-pins", profile({ steamBuildId: "100" }), valid, "same"],
    ["refused without a valid inspection", profile(), fakeInspection({ buildId: "200", state: "incomplete" }), "same"],
    ["refused without an inspection", profile(), null, "same"],
    ["no build id, no pin", profile(), fakeInspection({ version: "0.218" }), "same"],
  ])("%s", (_name, before, inspection, expected) => {
    const after = ensurePin(before, inspection);
    if (expected === "same") expect(after).toBe(before);
    else expect({ steamBuildId: after.steamBuildId, productVersion: after.productVersion }).toEqual(expected);
  });
});

describe("update pin", () => {
  it("moves the build and drops a product version the inspection lacks", () => {
    const after = updatePin(
      profile({ steamBuildId: "100", productVersion: "0.217" }),
      fakeInspection({ buildId: "200" }),
    );
    expect(after.steamBuildId).toBe("200");
    expect(after).not.toHaveProperty("productVersion");
  });
  it("refuses an invalid inspection", () => {
    const before = profile({ steamBuildId: "100" });
    expect(updatePin(before, fakeInspection({ buildId: "200", state: "invalid" }))).toBe(before);
  });
});

describe("mismatch banner", () => {
  const pinned = profile({ steamBuildId: "100", productVersion: "0.217" });
  const changed = fakeInspection({ buildId: "200", version: "0.218" });
  it("shows for a changed build until dismissed for that pair", () => {
    expect(showsMismatchBanner(pinned, changed, new Map())).toBe(true);
    const dismissed = new Map([[pinned.id, dismissalKey(pinned, changed)]]);
    expect(showsMismatchBanner(pinned, changed, dismissed)).toBe(false);
    expect(showsMismatchBanner(pinned, fakeInspection({ buildId: "300" }), dismissed)).toBe(true);
    expect(showsMismatchBanner(pinned, fakeInspection({ buildId: "100" }), new Map())).toBe(false);
    expect(showsMismatchBanner(profile(), changed, new Map())).toBe(false);
  });
  it.each<[string, Profile, ReturnType<typeof fakeInspection>, string, string | undefined]>([
    ["versions", pinned, changed, "This profile is pinned to 0.217. Steam now has 0.218.", "Pinned: 0.217"],
    [
      "builds",
      profile({ steamBuildId: "100" }),
      fakeInspection({ buildId: "200" }),
      "This profile is pinned to Steam build 100. Steam now has Steam build 200.",
      "Pinned: Steam build 100",
    ],
  ])("texts: %s", (_name, p, inspection, start, pinnedLine) => {
    const texts = mismatchTexts(p, inspection);
    expect(texts.title).toBe("Connected game build changed");
    expect(texts.body.startsWith(start)).toBe(true);
    expect(
      texts.body.endsWith("Keep the current pin, or update this profile only if you mean to move it forward."),
    ).toBe(true);
    expect(texts.pinned).toBe(pinnedLine);
  });
});

describe("pack compatibility", () => {
  it.each<
    [
      string,
      Parameters<typeof packCompatibility>[0],
      Parameters<typeof packCompatibility>[1],
      ReturnType<typeof packCompatibility>,
    ]
  >([
    ["undeclared", {}, { steamBuildId: "1" }, { status: "undeclared" }],
    ["blank entries dropped", { compatibleSteamBuildIds: [" ", ""] }, { steamBuildId: "1" }, { status: "undeclared" }],
    ["build matches", { compatibleSteamBuildIds: [" 100 "] }, { steamBuildId: "100" }, { status: "compatible" }],
    [
      "the build list decides first",
      { compatibleSteamBuildIds: ["100"], compatibleGameVersions: ["0.217"] },
      { steamBuildId: "101", productVersion: "0.217.46" },
      { status: "incompatible", reason: "This pack needs Steam build 100. This profile is pinned to Steam build 101." },
    ],
    [
      "builds joined",
      { compatibleSteamBuildIds: ["100", "102"] },
      { steamBuildId: "101" },
      {
        status: "incompatible",
        reason: "This pack needs Steam build 100 or 102. This profile is pinned to Steam build 101.",
      },
    ],
    [
      "version substring",
      { compatibleSteamBuildIds: ["100"], compatibleGameVersions: ["0.217"] },
      { productVersion: "0.217.46" },
      { status: "compatible" },
    ],
    [
      "version differs",
      { compatibleGameVersions: ["0.216", "0.215"] },
      { productVersion: "0.217.46" },
      {
        status: "incompatible",
        reason: "This pack needs game version 0.216 or 0.215. This profile is pinned to 0.217.46.",
      },
    ],
    [
      "no build pin yet",
      { compatibleSteamBuildIds: ["100"] },
      {},
      { status: "incompatible", reason: "This pack needs Steam build 100. This profile has no Steam build pin yet." },
    ],
    [
      "versions without a product version",
      { compatibleGameVersions: ["0.217"] },
      { steamBuildId: "5" },
      {
        status: "incompatible",
        reason:
          "This pack needs game version 0.217. Create a new profile on a matching install instead of rewriting this one.",
      },
    ],
  ])("%s", (_name, declaration, pin, expected) => expect(packCompatibility(declaration, pin)).toEqual(expected));
});
