import { describe, expect, it } from "vitest";
import type { RuntimeComponent } from "../runtimes/runtimeTexts";
import { bepInExRow } from "./bepinexRuntimeRow";

const component = (change: Partial<RuntimeComponent>): RuntimeComponent => ({
  id: "bepinex",
  detected: true,
  version: "5.4.23.5",
  health: "healthy",
  versionSignals: [],
  ...change,
});
const count = (value: string) => [{ kind: "profile-runtime-count", value, source: "profile workspaces" }];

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
