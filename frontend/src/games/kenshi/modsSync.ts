import type { AppState, Profile } from "../../state/schemas";

const sameList = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((entry, index) => entry === b[index]);

/**
 * The state poller's edit: each answered enable list replaces its Kenshi profile's mods and load
 * order unless both already hold exactly those entries. Profiles without an answer stay.
 */
export function withModsCfgAnswers(doc: AppState, answers: ReadonlyMap<string, readonly string[]>): AppState {
  let changed = false;
  const profiles = doc.profiles.map((profile) => {
    const entries = answers.get(profile.id);
    if (!entries || profile.gameId !== "kenshi") return profile;
    if (
      sameList(
        entries,
        profile.mods.map((mod) => mod.packageId),
      ) &&
      sameList(entries, profile.loadOrder)
    )
      return profile;
    changed = true;
    return {
      ...profile,
      mods: entries.map((packageId) => ({ packageId, versionId: "local" })),
      loadOrder: [...entries],
    } satisfies Profile;
  });
  return changed ? { ...doc, profiles } : doc;
}
