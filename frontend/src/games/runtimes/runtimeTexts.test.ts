import { describe, expect, it } from "vitest";
import type { Inspection } from "../../state/inspection";
import { baseGameRow, runtimeComponent } from "./runtimeTexts";

const inspection = (installation: Partial<Inspection["installation"]>, runtimeComponents: unknown[] = []): Inspection =>
  ({
    installation: {
      id: "i",
      gameId: "valheim",
      path: "/games/Valheim",
      source: "steam",
      discoveryMethod: "steam-library",
      validation: { state: "valid", diagnostics: [] },
      versionSignals: [],
      verifiedAt: "2026-01-01T00:00:00.000Z",
      ...installation,
    },
    warnings: [],
    runtimeComponents,
  }) as Inspection;

describe("base game row", () => {
  it.each([
    [
      { buildId: "2001", version: "6000.0.23f1" },
      "Valheim Build 2001",
      "steam · detected locally · Steam build 2001 · engine 6000.0.23f1 · Profiles keep their own Steam build pin and do not auto-update when Steam changes.",
    ],
    [
      { version: "0.219.16" },
      "Valheim 0.219.16",
      "steam · detected locally · Profiles keep their own Steam build pin and do not auto-update when Steam changes.",
    ],
    [
      { source: "gog" as const },
      "Valheim installation",
      "gog · detected locally · Profiles keep their own Steam build pin and do not auto-update when Steam changes.",
    ],
  ])("reads a valid installation %j", (installation, main, line) => {
    expect(baseGameRow("Valheim", inspection(installation))).toEqual({ main, line });
  });

  it("asks to connect without a valid installation", () => {
    const expected = {
      main: "No Kenshi installation connected",
      line: "Connect Kenshi from Overview to detect its version.",
    };
    expect(baseGameRow("Kenshi", null)).toEqual(expected);
    expect(baseGameRow("Kenshi", inspection({ validation: { state: "invalid", diagnostics: [] } }))).toEqual(expected);
  });
});

describe("runtime components", () => {
  it("finds a component by id among those that read", () => {
    const found = inspection({}, [
      { id: "base-kenshi" },
      "junk",
      { id: "re-kenshi", detected: true, health: "odd", versionSignals: "x" },
    ]);
    expect(runtimeComponent(found, "re-kenshi")).toMatchObject({
      id: "re-kenshi",
      detected: true,
      health: "unknown",
      versionSignals: [],
    });
    expect(runtimeComponent(found, "bepinex")).toBeUndefined();
    expect(runtimeComponent(null, "bepinex")).toBeUndefined();
  });
});
