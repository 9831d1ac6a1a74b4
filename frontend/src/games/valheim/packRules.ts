import type { PageError } from "../../bridge/errors";
import type { Profile } from "../../state/schemas";
import { normaliseProfileName, PROFILE_NAME_LIMIT } from "../profiles/profileRules";

/** The typed name made unique among the game's names: " 2", " 3"… with the base cut to fit the limit. */
export function uniquePackName(typed: string, takenNames: readonly string[]): string {
  const name = normaliseProfileName(typed);
  const taken = new Set(takenNames.map((existing) => existing.toLowerCase()));
  if (!taken.has(name.toLowerCase())) return name;
  for (let n = 2; ; n += 1) {
    const suffix = ` ${n}`;
    const base = name.slice(0, Math.max(1, PROFILE_NAME_LIMIT - suffix.length));
    const candidate = `${base}${suffix}`;
    if (!taken.has(candidate.toLowerCase())) return candidate;
  }
}

/** The pack form's own check, before anything runs; null when the road may start. */
export function packFormError(
  typed: string,
  gameProfiles: readonly Profile[],
  installationValid: boolean,
): string | null {
  const name = typed.trim();
  if (name === "") return "Enter a profile name.";
  if (gameProfiles.some((profile) => profile.name.toLowerCase() === name.toLowerCase()))
    return "A profile with this name already exists.";
  if (!installationValid) return "Connect Valheim on this PC before installing a pack.";
  return null;
}

export const incompatiblePackError = (reason: string): PageError => ({
  code: "PACK_GAME_VERSION",
  message: `${reason} Create a new profile only when the connected install matches the pack.`,
});

/** The steps of a pack install that the form reports while it runs. */
export type PackStep = "import" | "install" | "record";

const STEP_WORDS: Record<PackStep, string> = {
  import: "Copying the pack folder into Tallowbox",
  install: "Installing the pack into the new profile",
  record: "Saving the new profile",
};

/** "Copying the pack folder into Tallowbox… 1 min 05 s": the step and the time it has run. */
export function packWorkingLine(step: PackStep, elapsedSeconds: number): string {
  const whole = Math.max(0, Math.floor(elapsedSeconds));
  const minutes = Math.floor(whole / 60);
  const seconds = whole % 60;
  const time = minutes > 0 ? `${minutes} min ${String(seconds).padStart(2, "0")} s` : `${seconds} s`;
  return `${STEP_WORDS[step]}… ${time}`;
}
