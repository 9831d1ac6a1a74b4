import type { Profile } from "../state/schemas";
import { timestampNow } from "../state/timestamp";

export const RECENT_PLAYS_KEY = "tallowbox.desktop.recent-plays.v1";
export const RECENT_PROFILES_KEY = "tallowbox.desktop.recent-profiles.v1";
const LIMIT = 8;

export interface RecentPlay {
  profileId: string;
  gameId: string;
  profileName: string;
  mode: "vanilla" | "profile";
  playedAt: string;
}

export interface RecentProfile {
  profileId: string;
  gameId: string;
  profileName: string;
  kind: "opened" | "played";
  at: string;
}

/** What differs between the two lists: the name and values of the kind field and of the time. */
interface ListShape<T extends { profileId: string }> {
  key: string;
  kindField: keyof T & string;
  kinds: readonly string[];
  timeField: keyof T & string;
}

const PLAYS: ListShape<RecentPlay> = {
  key: RECENT_PLAYS_KEY,
  kindField: "mode",
  kinds: ["vanilla", "profile"],
  timeField: "playedAt",
};
const PROFILES: ListShape<RecentProfile> = {
  key: RECENT_PROFILES_KEY,
  kindField: "kind",
  kinds: ["opened", "played"],
  timeField: "at",
};

const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

function normaliseEntry<T extends { profileId: string }>(shape: ListShape<T>, value: unknown): T | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const entry = value as Record<string, unknown>;
  const kind = entry[shape.kindField];
  const time = entry[shape.timeField];
  if (!nonEmptyText(entry.profileId) || !nonEmptyText(entry.gameId)) return undefined;
  if (typeof entry.profileName !== "string" || entry.profileName.trim() === "") return undefined;
  if (typeof kind !== "string" || !shape.kinds.includes(kind)) return undefined;
  if (typeof time !== "string" || Number.isNaN(Date.parse(time))) return undefined;
  return {
    profileId: entry.profileId,
    gameId: entry.gameId,
    profileName: entry.profileName.trim(),
    [shape.kindField]: kind,
    [shape.timeField]: timestampNow(new Date(time)),
  } as unknown as T;
}

/** At most eight valid entries, one per profile (the first one wins), newest first. */
export function normaliseRecentList<T extends { profileId: string }>(shape: ListShape<T>, value: unknown): T[] {
  if (!Array.isArray(value)) return [];
  const taken: T[] = [];
  const seen = new Set<string>();
  for (const item of value) {
    const entry = normaliseEntry(shape, item);
    if (!entry) continue;
    const id = entry.profileId;
    if (seen.has(id)) continue;
    seen.add(id);
    taken.push(entry);
    if (taken.length === LIMIT) break;
  }
  const time = (entry: T) => entry[shape.timeField] as unknown as string;
  return taken.sort((a, b) => (time(a) < time(b) ? 1 : time(a) > time(b) ? -1 : 0));
}

function readList<T extends { profileId: string }>(shape: ListShape<T>): T[] {
  let text: string | null;
  try {
    text = window.localStorage.getItem(shape.key);
  } catch {
    return [];
  }
  if (text === null) return [];
  try {
    return normaliseRecentList(shape, JSON.parse(text));
  } catch {
    return [];
  }
}

/** Puts the entry first, drops older entries of its profile, stores and answers the list. */
function recordEntry<T extends { profileId: string }>(shape: ListShape<T>, entry: T): T[] {
  const rest = readList(shape).filter((old) => old.profileId !== entry.profileId);
  const list = normaliseRecentList(shape, [entry, ...rest]);
  window.localStorage.setItem(shape.key, JSON.stringify(list));
  return list;
}

export const recentPlays = {
  read: (): RecentPlay[] => readList(PLAYS),
  record: (
    profileId: string,
    gameId: string,
    profileName: string,
    mode: RecentPlay["mode"],
    playedAt: string = timestampNow(),
  ) => recordEntry(PLAYS, { profileId, gameId, profileName, mode, playedAt }),
};

export const recentProfiles = {
  read: (): RecentProfile[] => readList(PROFILES),
  readForGame: (gameId: string): RecentProfile[] => readList(PROFILES).filter((entry) => entry.gameId === gameId),
  record: (
    profileId: string,
    gameId: string,
    profileName: string,
    kind: RecentProfile["kind"],
    at: string = timestampNow(),
  ) => recordEntry(PROFILES, { profileId, gameId, profileName, kind, at }),
};

export const recentListShapes = { plays: PLAYS, profiles: PROFILES };

/** Notes a started play in both lists. The lists are a convenience: a full storage loses only the entry. */
export function rememberPlay(profile: Pick<Profile, "id" | "gameId" | "name">, mode: RecentPlay["mode"]): void {
  const records = [
    () => recentPlays.record(profile.id, profile.gameId, profile.name, mode),
    () => recentProfiles.record(profile.id, profile.gameId, profile.name, "played"),
  ];
  for (const record of records) {
    try {
      record();
    } catch {
      // This list misses the play; the other list and the launch stand.
    }
  }
}
