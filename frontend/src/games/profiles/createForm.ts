import type { RuntimeChoice } from "../../state/factories";

export interface RuntimeOption {
  value: RuntimeChoice | "kenshi-lua";
  label: string;
  disabled?: boolean;
}

export const RUNTIME_OPTIONS: Record<string, RuntimeOption[]> = {
  kenshi: [
    { value: "vanilla", label: "None - Vanilla Kenshi" },
    { value: "re-kenshi", label: "RE_Kenshi" },
    { value: "kenshi-lua", label: "KenshiLua - planned", disabled: true },
  ],
  valheim: [
    { value: "vanilla", label: "Default Valheim" },
    { value: "bepinex", label: "BepInEx" },
  ],
};

export function runtimeHelp(gameId: string, runtime: string): string {
  if (gameId === "kenshi") {
    const reKenshi = runtime === "vanilla" ? "Play turns RE_Kenshi off" : "Play turns RE_Kenshi on (when installed)";
    return `${reKenshi} and enables only this profile’s mods. Install pack from folder can create the profile from a pack folder.`;
  }
  return runtime === "bepinex"
    ? "BepInEx is required for Valheim mods. Create empty and use + Add mods, or Install pack from folder to copy plugins and config into this profile."
    : "Launches Valheim without BepInEx mods.";
}
