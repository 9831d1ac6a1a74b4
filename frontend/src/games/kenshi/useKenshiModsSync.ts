import { useRef } from "react";
import * as kenshi from "./commands";
import { inShell } from "../../bridge/shell";
import type { StateStoreView } from "../../state/useStateStore";
import { useProfileModsSync } from "../profiles/profileModsSync";
import { modsCfgModules } from "./loadOrder";
import { withModsCfgAnswers } from "./modsSync";

async function readModules(profileId: string): Promise<string[] | null> {
  const answer = await kenshi.readProfileModsCfg({ profileId });
  return answer.ok ? modsCfgModules(answer.value.text) : null;
}

/** Mirrors every Kenshi profile's mods.cfg into its stored mods and load order; saves only on a change. */
export function useKenshiModsSync(store: StateStoreView): void {
  const latest = useRef(store);
  latest.current = store;

  useProfileModsSync(inShell && store.ready, async (live) => {
    const profiles = latest.current.state.profiles.filter((profile) => profile.gameId === "kenshi");
    if (profiles.length === 0) return;
    const answers = await Promise.all(
      profiles.map(async (profile) => [profile.id, await readModules(profile.id)] as const),
    );
    if (!live()) return;
    const found = new Map<string, string[]>();
    for (const [id, entries] of answers) if (entries) found.set(id, entries);
    // An unchanged answer leaves the store alone: an update marks it saving, which renders the frame.
    const current = latest.current;
    if (found.size > 0 && withModsCfgAnswers(current.state, found) !== current.state)
      await current.update((doc) => withModsCfgAnswers(doc, found));
  });
}
