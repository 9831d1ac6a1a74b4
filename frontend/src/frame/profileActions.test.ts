import { describe, expect, it } from "vitest";
import { gameRegistry } from "../games/registry";
import { fakeInspection } from "../state/inspectionFixtures";
import { installationRecord } from "../state/inspection";
import { defaultAppState } from "../state/schemas";
import { withInstallation } from "./profileActions";

describe("persisting an inspection", () => {
  const inspection = fakeInspection({ buildId: "7", path: "/games/Valheim" });

  it("stores the record as the game's only one and remembers its folder", () => {
    const other = { ...installationRecord(fakeInspection({ path: "/old" })), id: "valheim-old" };
    const kenshi = { ...installationRecord(fakeInspection({ path: "/k" })), id: "kenshi-1", gameId: "kenshi" };
    const doc = { ...defaultAppState(), installations: [other, kenshi] };
    const next = withInstallation(doc, inspection);
    expect(next.installations).toEqual([kenshi, installationRecord(inspection)]);
    expect(next.settings.installationOverrides).toEqual({ valheim: "/games/Valheim" });
  });

  it("leaves an equal document untouched, so nothing is saved", () => {
    const doc = withInstallation(defaultAppState(), inspection);
    expect(withInstallation(doc, fakeInspection({ buildId: "7", path: "/games/Valheim", version: "" }))).toBe(doc);
  });

  it("stores again when only the folder override differs", () => {
    const doc = withInstallation(defaultAppState(), inspection);
    const drifted = { ...doc, settings: { ...doc.settings, installationOverrides: {} } };
    expect(withInstallation(drifted, inspection)).not.toBe(drifted);
  });
});

describe("new profiles of each game", () => {
  it.each([
    ["valheim", "bepinex", [{ runtimeId: "bepinex", versionRequirement: "local" }], "valheim", { isolated: true }],
    ["valheim", "vanilla", [], "valheim", {}],
    ["kenshi", "re-kenshi", [{ runtimeId: "re-kenshi", versionRequirement: "latest-compatible" }], null, {}],
    ["kenshi", "vanilla", [], null, {}],
  ])("%s with %s", (gameId, runtime, runtimes, launchTargetId, settings) =>
    expect(gameRegistry.adapter(gameId)?.profileSeed(runtime)).toEqual({ runtimes, settings, launchTargetId }),
  );
});
