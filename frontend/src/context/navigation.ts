import type { GameAdapter, GameRegistry } from "./games";
import type { AppState } from "../state/schemas";

export type AreaKind = "home" | "play" | "game" | "games" | "settings" | "downloads";
export type Area = { kind: Exclude<AreaKind, "game"> } | { kind: "game"; gameId: string };

export type WorkspaceTab = "Overview" | "Discover" | "Profiles" | "Mods" | "Runtimes";
export type DetailsKind = "warnings" | "mod";

export interface InspectionWarning {
  code: string;
  message: string;
}

/** The last installation inspection the open game's views reported. */
export interface ReportedInspection {
  warnings: InspectionWarning[];
  [key: string]: unknown;
}

/** Kept in memory only; a new page session starts from the restore rule. */
export interface NavigationState {
  area: Area | null;
  tab: WorkspaceTab;
  openedProfileId: string | null;
  selectedModId: string | null;
  detailsKind: DetailsKind | null;
  inspection: ReportedInspection | null;
}

export const initialNavigation: NavigationState = {
  area: null,
  tab: "Overview",
  openedProfileId: null,
  selectedModId: null,
  detailsKind: null,
  inspection: null,
};

/** The user's choice; before one, the last game when the settings ask to restore it. */
export function effectiveArea(
  navigation: NavigationState,
  state: AppState,
  registry: Pick<GameRegistry, "game">,
): Area {
  if (navigation.area) return navigation.area;
  const { lastGameId, settings } = state;
  if (settings.restoreWorkspace && lastGameId !== null && registry.game(lastGameId))
    return { kind: "game", gameId: lastGameId };
  return { kind: "home" };
}

const ALL_TABS: WorkspaceTab[] = ["Overview", "Discover", "Profiles", "Mods", "Runtimes"];

/** A game that keeps mods inside each profile, managing none for the whole game, has no shared "Mods" tab. */
export function workspaceTabs(game: Pick<GameAdapter, "capabilities">): WorkspaceTab[] {
  return game.capabilities.modManagement ? ALL_TABS : ALL_TABS.filter((tab) => tab !== "Mods");
}

export function visibleTab(game: Pick<GameAdapter, "capabilities">, tab: WorkspaceTab): WorkspaceTab {
  return workspaceTabs(game).includes(tab) ? tab : "Discover";
}
