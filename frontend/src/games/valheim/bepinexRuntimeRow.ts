import type { RowTexts, RuntimeComponent } from "../runtimes/runtimeTexts";
import { plural } from "../../ui/plural";

const profileRuntimeCount = (component: RuntimeComponent): number => {
  const value = Number(component.versionSignals.find((signal) => signal.kind === "profile-runtime-count")?.value);
  return Number.isFinite(value) ? value : 0;
};

const NOT_READY_HINT = " · create a BepInEx profile or install a pack before launching with mods.";
const READY_LINE = "Each BepInEx profile keeps its own mods. Playing does not change your main Valheim install.";

/** "Runtime status" of the BepInEx section. */
export function bepInExRow(component: RuntimeComponent | undefined): RowTexts {
  if (!component?.detected) {
    return {
      main: "Not found in any profile or the game folder",
      line: "Create a BepInEx profile or install a pack to get started.",
    };
  }
  const label = component.version ? `BepInEx ${component.version}` : "BepInEx";
  const notReady = `${component.health}${NOT_READY_HINT}`;
  switch (component.health) {
    case "healthy": {
      const count = profileRuntimeCount(component);
      const main = count > 0 ? `${label} · ready in ${plural(count, "profile")}` : `${label} · ready`;
      return { main, line: READY_LINE };
    }
    case "incomplete":
      return { main: `${label} · incomplete`, line: notReady };
    case "disabled":
      return { main: `${label} · disabled in game folder`, line: notReady };
    default:
      return { main: "No usable BepInEx runtime found", line: notReady };
  }
}
