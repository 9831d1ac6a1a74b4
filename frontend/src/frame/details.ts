import type { AppState, Profile } from "../state/schemas";
import type { Area, NavigationState } from "../context/navigation";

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
