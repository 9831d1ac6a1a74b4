import { describe, expect, it } from "vitest";
import {
  chooseDiscovered,
  differsFromStored,
  type Inspection,
  installationCardTexts,
  installationDisplayName,
  installationLabel,
  installationRecord,
  isEngineVersion,
  isValid,
  missingInspection,
  productVersion,
  shownAfterRefusedPick,
} from "./inspection";
import { fakeInspection } from "./inspectionFixtures";
import { sampleInstallation } from "./documentFixtures";
import type { Installation } from "./schemas";

const stored = sampleInstallation({
  gameId: "valheim",
  path: "/media/games/SteamLibrary/steamapps/common/Valheim",
  source: "steam",
}) as Installation;

describe("engine version test", () => {
  it.each([
    ["6000.0.23", true],
    ["6000.0.23f1", true],
    ["2022.3.17f1", true],
    ["2022.3.17F1", true],
    ["2022.3.17.1234", true],
    ["0.217.46", false],
    ["123.3.17.1", false],
    ["1.0.0.1", false],
    ["", false],
    ["   ", false],
    [" 6000.0.23 ", true],
  ])("%j → %s", (text, expected) => expect(isEngineVersion(text)).toBe(expected));
});

describe("product version", () => {
  it.each<[string, Parameters<typeof fakeInspection>[0], string | undefined]>([
    ["own version", { version: " 0.218.15 " }, "0.218.15"],
    [
      "engine version falls to the signal",
      { version: "2022.3.17f1", signals: [{ kind: "game-version", value: "0.217.46" }] },
      "0.217.46",
    ],
    ["engine signal is none", { signals: [{ kind: "game-version", value: "6000.0.23" }] }, undefined],
    ["nothing", {}, undefined],
  ])("%s", (_name, over, expected) => expect(productVersion(fakeInspection(over))).toBe(expected));
});

describe("installation label and display name", () => {
  it.each<[string, Parameters<typeof fakeInspection>[0], string | undefined, string]>([
    [
      "engine version with build",
      { version: "2022.3.17f1", buildId: "123", signals: [{ kind: "game-version", value: "0.217.46" }] },
      "Build 123",
      "Valheim Build 123",
    ],
    [
      "public branch",
      { buildId: "123", signals: [{ kind: "steam-branch", value: "Public" }] },
      "Build 123",
      "Valheim Build 123",
    ],
    [
      "beta branch",
      { buildId: "123", signals: [{ kind: "steam-branch", value: "beta" }] },
      "beta · Build 123",
      "Valheim beta · Build 123",
    ],
    ["build from signal", { signals: [{ kind: "store-build", value: " 77 " }] }, "Build 77", "Valheim Build 77"],
    ["own version", { version: "0.218.15", buildId: "9" }, "0.218.15", "Valheim 0.218.15"],
    ["game name not doubled", { version: "valheim  0.218" }, "valheim  0.218", "Valheim 0.218"],
    ["engine version alone", { version: "2022.3.17f1" }, "2022.3.17f1", "Valheim 2022.3.17f1"],
    ["nothing from Steam", {}, undefined, "Valheim (Steam)"],
    ["nothing, manual", { source: "manual" }, undefined, "Valheim installation"],
  ])("%s", (_name, over, label, display) => {
    const inspection = fakeInspection(over);
    expect(installationLabel(inspection)).toBe(label);
    expect(installationDisplayName("Valheim", inspection)).toBe(display);
  });
});

describe("installation card", () => {
  it.each<[string, Inspection | null, boolean, string, string]>([
    ["loading", null, true, "Looking for Valheim", "Search automatically or choose the Valheim folder."],
    ["valid", fakeInspection({ buildId: "5" }), false, "Valheim Build 5", "Steam · /games/Valheim"],
    [
      "valid manual",
      fakeInspection({ buildId: "5", source: "manual" }),
      false,
      "Valheim Build 5",
      "Manual · /games/Valheim",
    ],
    [
      "incomplete",
      fakeInspection({ state: "incomplete" }),
      false,
      "Incomplete Valheim installation",
      "Search automatically or choose the Valheim folder.",
    ],
    [
      "invalid",
      fakeInspection({ state: "invalid" }),
      false,
      "Selected folder is not Valheim",
      "Search automatically or choose the Valheim folder.",
    ],
    [
      "unknown",
      fakeInspection({ state: "unknown" }),
      false,
      "Valheim installation not detected",
      "Search automatically or choose the Valheim folder.",
    ],
    ["none", null, false, "Valheim installation not detected", "Search automatically or choose the Valheim folder."],
    [
      "missing",
      missingInspection(stored, "Valheim's folder /media/games/Valheim no longer exists."),
      false,
      "Valheim folder missing",
      "Steam · /media/games/SteamLibrary/steamapps/common/Valheim",
    ],
    [
      "looking again at a missing one",
      missingInspection(stored, "gone"),
      true,
      "Looking for Valheim",
      "Steam · /media/games/SteamLibrary/steamapps/common/Valheim",
    ],
  ])("%s", (_name, inspection, loading, title, line) => {
    expect(installationCardTexts("Valheim", inspection, loading)).toEqual({ title, line });
  });
});

describe("discovery and persistence", () => {
  it("takes the first valid candidate, else the first", () => {
    const incomplete = fakeInspection({ state: "incomplete", path: "/a" });
    const valid = fakeInspection({ path: "/b" });
    expect(chooseDiscovered([incomplete, valid])).toBe(valid);
    expect(chooseDiscovered([incomplete])).toBe(incomplete);
    expect(chooseDiscovered([])).toBeNull();
  });

  it("stores only what changed; a missing value counts as empty text", () => {
    const inspection = fakeInspection({ buildId: "5" });
    const stored = installationRecord(inspection);
    expect(stored).not.toHaveProperty("version");
    expect(differsFromStored(inspection, stored)).toBe(false);
    expect(differsFromStored(fakeInspection({ buildId: "6" }), stored)).toBe(true);
    expect(differsFromStored(fakeInspection({ buildId: "5", version: "" }), stored)).toBe(false);
    expect(differsFromStored(inspection, undefined)).toBe(true);
  });
});

describe("a refused folder pick", () => {
  const refused = fakeInspection({ state: "invalid", path: "/games/NotValheim", message: "No valheim.exe here." });
  it.each<[string, Inspection | null, Inspection]>([
    ["keeps a valid installation in use", fakeInspection({ buildId: "1002" }), fakeInspection({ buildId: "1002" })],
    ["shows the refused folder when nothing valid was shown", null, refused],
    ["shows the refused folder over an incomplete one", fakeInspection({ state: "incomplete" }), refused],
  ])("%s", (_name, current, shown) => expect(shownAfterRefusedPick(current, refused)).toEqual(shown));
});

describe("a stored installation whose folder is gone", () => {
  it("is shown as missing with the message, and never valid", () => {
    const missing = missingInspection(stored, "Valheim's Steam library /media/games/SteamLibrary is missing.");
    expect(isValid(missing)).toBe(false);
    expect(missing.installation.validation.diagnostics).toEqual([
      { code: "INSTALLATION_NOT_FOUND", message: "Valheim's Steam library /media/games/SteamLibrary is missing." },
    ]);
    expect(missing.installation.path).toBe(stored.path);
    expect(missing.installation.id).toBe(stored.id);
  });
});
