import { describe, expect, it } from "vitest";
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
