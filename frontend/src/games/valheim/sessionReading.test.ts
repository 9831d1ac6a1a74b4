import { describe, expect, it } from "vitest";
import type { CommandResult } from "../../bridge/errors";
import { keepLastMeters, type SessionReading, sessionReading } from "./sessionReading";

const STATUS = { running: true, profileId: "p1", chainloaderComplete: false, loadedPlugins: [], missingPlugins: [] };
const METERS = { running: true, cpuPercent: 12, memoryBytes: 1024, processCount: 1, processes: [] };
const ok = <T>(value: T): CommandResult<T> => ({ ok: true, value });
const failed: CommandResult<never> = { ok: false, error: { code: "IO_ERROR", message: "read failed" } };

describe("a Valheim session reading", () => {
  it.each([
    ["status and meters", ok(STATUS), ok(METERS), { ok: true, value: { status: STATUS, resources: METERS } }],
    [
      "status without meters when they fail",
      ok(STATUS),
      failed,
      { ok: true, value: { status: STATUS, resources: null } },
    ],
    ["the status's failure, whatever the meters", failed, ok(METERS), failed],
  ])("answers %s", (_name, status, meters, expected) => {
    expect(sessionReading(status, meters)).toEqual(expected);
  });

  it("keeps the last meters through a reading without them, and takes new ones", () => {
    const kept: SessionReading = { status: STATUS, resources: METERS };
    const later = { ...STATUS, profileId: "p2" };
    expect(keepLastMeters(kept, { status: later, resources: null })).toEqual({ status: later, resources: METERS });
    expect(keepLastMeters(null, { status: later, resources: null })).toEqual({ status: later, resources: null });
    const fresh = { ...METERS, cpuPercent: 40 };
    expect(keepLastMeters(kept, { status: later, resources: fresh })).toEqual({ status: later, resources: fresh });
  });
});
