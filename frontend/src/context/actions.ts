import type { RuntimeChoice } from "./games";
import type { Inspection } from "../state/inspection";
import type { Area, ReportedInspection, WorkspaceTab } from "./navigation";

/** The frame's handlers for installations, build pins and profiles; each answers whether it saved. */
export interface ProfileActions {
  persistInspection(inspection: Inspection): Promise<boolean>;
  ensurePin(profileId: string): Promise<boolean>;
  updatePin(profileId: string): Promise<boolean>;
  /** `profileId`: the id of a profile whose folders were already written (a new one otherwise). */
  createProfile(
    gameId: string,
    name: string,
    runtime: RuntimeChoice,
    templateId: string,
    profileId?: string,
  ): Promise<string | null>;
  renameProfile(profileId: string, name: string): Promise<boolean>;
  changePicture(profileId: string, templateId: string): Promise<boolean>;
  deleteProfile(profileId: string, skipTypingNext: boolean): Promise<boolean>;
}

export type SimpleArea = Exclude<Area["kind"], "game">;

export interface NavigationActions extends ProfileActions {
  showArea(kind: SimpleArea): void;
  openGame(gameId: string): void;
  setTab(tab: WorkspaceTab): void;
  openProfile(profileId: string | null): void;
  /** Jumps from another page to a game's profile (or its overview when none is given). */
  openProfileInGame(gameId: string, profileId: string | null): void;
  selectMod(packageId: string | null): void;
  showWarnings(): void;
  showDetails(): void;
  hideDetails(): void;
  reportInspection(inspection: ReportedInspection | null): void;
}
