import type { GameAdapter } from "../../context/games";
import { modCountText } from "../../games/profiles/profileRules";
import type { RecentPlay } from "../../context/recentLists";
import type { AppState, Installation, Profile, Settings } from "../../state/schemas";

/** The games list's small line; "profiles" stays plural whatever the count. */
export function gameRowLine(profileCount: number, connected: boolean): string {
  return `${profileCount} profiles · ${connected ? "install connected" : "not connected"}`;
}

export const storedInstallation = (state: AppState, gameId: string): Installation | undefined =>
  state.installations.find((installation) => installation.gameId === gameId);

/** A profile card's small line: the game's name (its id when unknown) and the mod count. */
export function profileCardLine(game: Pick<GameAdapter, "game" | "runtimes"> | undefined, profile: Profile): string {
  return `${game?.game.displayName ?? profile.gameId} · ${modCountText(profile, game)}`;
}

/** Recent plays whose profile is still in the document, paired with it. */
export function livePlays(
  plays: readonly RecentPlay[],
  profiles: readonly Profile[],
): { play: RecentPlay; profile: Profile }[] {
  return plays.flatMap((play) => {
    const profile = profiles.find((candidate) => candidate.id === play.profileId);
    return profile ? [{ play, profile }] : [];
  });
}

/** A recent play's label: vanilla launches say so where the game tells them apart, everything else counts mods. */
export function recentPlayLine(
  game: Pick<GameAdapter, "game" | "runtimes" | "namesVanillaPlays"> | undefined,
  play: RecentPlay,
  profile: Profile,
  running: boolean,
): string {
  const label = game?.namesVanillaPlays && play.mode === "vanilla" ? "Vanilla" : modCountText(profile, game);
  return `${game?.game.displayName ?? play.gameId} · ${label}${running ? " · running" : ""}`;
}

export type SwitchKey =
  "restoreWorkspace" | "contextPanel" | "profileDeleteSkipTyping" | "sharePlaytimeForCreatorRewards";

/** Switches whose tick means the opposite of the stored value. */
const INVERTED: Record<SwitchKey, boolean> = {
  restoreWorkspace: false,
  contextPanel: false,
  profileDeleteSkipTyping: true,
  sharePlaytimeForCreatorRewards: true,
};

export const switchTicked = (settings: Settings, key: SwitchKey): boolean => settings[key] !== INVERTED[key];

/** The settings after the switch was set to `ticked`. */
export function withSwitch(settings: Settings, key: SwitchKey, ticked: boolean): Settings {
  return { ...settings, [key]: ticked !== INVERTED[key] };
}

/** The installation badge: where it came from and how it checked out, or that none is stored. */
export function installationBadge(installation: Installation | undefined): string {
  return installation ? `${installation.source} · ${installation.validationState}` : "Not detected";
}
