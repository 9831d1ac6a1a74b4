import type { GameAdapter } from "../../context/games";
import type { Profile } from "../../state/schemas";
import { plural } from "../../ui/plural";

export const PROFILE_NAME_LIMIT = 60;

const hasRuntime = (profile: Profile, runtimeId: string) =>
  profile.runtimes.some((runtime) => runtime.runtimeId === runtimeId);

/** The runtime a profile runs with, as every page names it: its game's framework, else the game's vanilla label. */
export function runtimeLabel(profile: Profile, game: Pick<GameAdapter, "runtimes" | "vanillaLabel">): string {
  const framework = game.runtimes.find((runtime) => runtime.kind === "framework" && hasRuntime(profile, runtime.id));
  return framework?.name ?? game.vanillaLabel;
}

/** A framework of the game (BepInEx, say) may be listed among a profile's mods but is not counted as one. */
export function modCountText(profile: Profile, game: Pick<GameAdapter, "runtimes"> | undefined): string {
  const frameworks = new Set(
    game?.runtimes.filter((runtime) => runtime.kind === "framework").map((runtime) => runtime.id),
  );
  return plural(profile.mods.filter((mod) => !frameworks.has(mod.packageId.toLowerCase())).length, "mod");
}

/** An open profile's line under its name: game, runtime, mod count, then the pin and whether it runs. */
export function headerLine(
  gameName: string,
  runtime: string,
  modCount: number,
  pin: string | undefined,
  running: boolean,
): string {
  return `${gameName} · ${runtime} · ${plural(modCount, "mod")}${pin !== undefined ? ` · ${pin}` : ""}${running ? " · running" : ""}`;
}

/** A Play button's text; a compact one (on a profile card) shows a launch as "…". */
export function playLabel(running: boolean, launching: boolean, compact = false): string {
  if (running) return "Running";
  if (launching) return compact ? "…" : "Launching…";
  return "Play";
}

const sameName = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** The creation form's check of a typed name: an error text, or null when it may be used. */
export function createNameError(typed: string, gameProfiles: readonly Profile[]): string | null {
  const name = typed.trim();
  if (name === "") return "Enter a profile name.";
  if (gameProfiles.some((profile) => sameName(profile.name, name))) return "A profile with this name already exists.";
  return null;
}

/** Rename's form of a typed name: trimmed, inner white space collapsed, cut to the limit; "" is no name. */
export function normaliseProfileName(typed: string): string {
  return typed.trim().replace(/\s+/g, " ").slice(0, PROFILE_NAME_LIMIT);
}

export function isDuplicateRename(name: string, current: string, gameProfiles: readonly Profile[]): boolean {
  if (name === "") return false;
  return gameProfiles.some((profile) => sameName(profile.name, name) && !sameName(profile.name, current));
}

export function canSaveRename(
  typed: string,
  current: string,
  gameProfiles: readonly Profile[],
  saving: boolean,
): boolean {
  const name = normaliseProfileName(typed);
  return name !== "" && name !== current && !isDuplicateRename(name, current, gameProfiles) && !saving;
}

export const DELETE_WORD = "DELETE";
