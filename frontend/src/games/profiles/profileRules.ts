import type { GameAdapter } from "../../context/games";
import type { Profile } from "../../state/schemas";

export const PROFILE_NAME_LIMIT = 60;

const hasRuntime = (profile: Profile, runtimeId: string) =>
  profile.runtimes.some((runtime) => runtime.runtimeId === runtimeId);

/** The runtime a profile runs with, as every page names it: its game's framework, else the game's vanilla label. */
export function runtimeLabel(profile: Profile, game: Pick<GameAdapter, "runtimes" | "vanillaLabel">): string {
  const framework = game.runtimes.find((runtime) => runtime.kind === "framework" && hasRuntime(profile, runtime.id));
  return framework?.name ?? game.vanillaLabel;
}

/** BepInEx itself is listed among a profile's mods but is not counted as one. */
export function modCountText(profile: Profile): string {
  const count = profile.mods.filter((mod) => mod.packageId.toLowerCase() !== "bepinex").length;
  return `${count} ${count === 1 ? "mod" : "mods"}`;
}

/** An open profile's line under its name: game, runtime, mod count, then the pin and whether it runs. */
export function headerLine(
  gameName: string,
  runtime: string,
  modCount: number,
  pin: string | undefined,
  running: boolean,
): string {
  const mods = `${modCount} ${modCount === 1 ? "mod" : "mods"}`;
  return `${gameName} · ${runtime} · ${mods}${pin !== undefined ? ` · ${pin}` : ""}${running ? " · running" : ""}`;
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
