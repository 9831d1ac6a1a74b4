import { describe, expect, it } from "vitest";
import type { Inspection } from "../../state/inspection";
import { baseGameRow, bepInExRow, reKenshiInstalledRow, type RuntimeComponent, runtimeComponent } from "./runtimeTexts";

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

const component = (change: Partial<RuntimeComponent>): RuntimeComponent => ({
  id: "bepinex",
  detected: true,
  version: "5.4.23.5",
  health: "healthy",
  versionSignals: [],
  ...change,
});
const count = (value: string) => [{ kind: "profile-runtime-count", value, source: "profile workspaces" }];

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

describe("BepInEx status", () => {
  const ready = "Each BepInEx profile keeps its own mods. Playing does not change your main Valheim install.";
  it.each([
    [component({ versionSignals: count("3") }), "BepInEx 5.4.23.5 · ready in 3 profiles", ready],
    [component({ versionSignals: count("1") }), "BepInEx 5.4.23.5 · ready in 1 profile", ready],
    [component({ version: null }), "BepInEx · ready", ready],
    [component({ versionSignals: count("none") }), "BepInEx 5.4.23.5 · ready", ready],
    [
      component({ health: "incomplete" }),
      "BepInEx 5.4.23.5 · incomplete",
      "incomplete · create a BepInEx profile or install a pack before launching with mods.",
    ],
    [
      component({ health: "disabled" }),
      "BepInEx 5.4.23.5 · disabled in game folder",
      "disabled · create a BepInEx profile or install a pack before launching with mods.",
    ],
    [
      component({ health: "unknown" }),
      "No usable BepInEx runtime found",
      "unknown · create a BepInEx profile or install a pack before launching with mods.",
    ],
    [
      component({ detected: false }),
      "Not found in any profile or the game folder",
      "Create a BepInEx profile or install a pack to get started.",
    ],
    [
      undefined,
      "Not found in any profile or the game folder",
      "Create a BepInEx profile or install a pack to get started.",
    ],
  ])("%j reads %s", (shown, main, line) => {
    expect(bepInExRow(shown)).toEqual({ main, line });
  });
});

describe("RE_Kenshi installed row", () => {
  it.each([
    [
      component({
        id: "re-kenshi",
        version: "0.3.5",
        versionSignals: [{ kind: "log", value: "0.3.5", source: "RE_Kenshi_log.txt" }],
      }),
      "RE_Kenshi 0.3.5",
      "healthy · RE_Kenshi_log.txt",
    ],
    [
      component({ id: "re-kenshi", version: null, health: "incomplete" }),
      "RE_Kenshi version unknown",
      "incomplete · files detected",
    ],
    [component({ id: "re-kenshi", detected: false }), "Not installed", "No RE_Kenshi runtime detected"],
  ])("%j reads %s", (shown, main, line) => {
    expect(reKenshiInstalledRow(shown)).toEqual({ main, line });
  });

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
