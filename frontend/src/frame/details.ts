import type { AppState, Profile } from "../state/schemas";
import type { Area, NavigationState } from "./navigation";

export type DetailsContent =
  | { kind: "warnings"; warnings: { code: string; message: string }[] }
  | { kind: "mod"; profile: Profile; mod: { packageId: string; versionId: string } };

/** What the details panel would show now, whether or not the panel is switched on. */
export function detailsContent(area: Area, navigation: NavigationState, state: AppState): DetailsContent | null {
  if (area.kind !== "game") return null;
  if (navigation.detailsKind === "warnings") {
    const warnings = navigation.inspection?.warnings ?? [];
    return warnings.length > 0 ? { kind: "warnings", warnings } : null;
  }
  if (navigation.detailsKind === "mod" && navigation.selectedModId !== null) {
    const profile = state.profiles.find((p) => p.id === navigation.openedProfileId && p.gameId === area.gameId);
    if (!profile) return null;
    const packageId = navigation.selectedModId;
    const mod = profile.mods.find((m) => m.packageId === packageId) ?? { packageId, versionId: "local" };
    return { kind: "mod", profile, mod };
  }
  return null;
}

/** The runtime a profile runs with, as the pages name it. */
export function profileRuntimeLabel(profile: Profile): string {
  const has = (id: string) => profile.runtimes.some((r) => r.runtimeId === id);
  if (has("re-kenshi")) return "RE_Kenshi";
  if (has("bepinex")) return "BepInEx";
  return profile.gameId === "valheim" ? "Default Valheim" : "Vanilla Kenshi";
}
