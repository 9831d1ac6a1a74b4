import { useRef } from "react";
import { inShell } from "../../bridge/shell";
import * as valheim from "./commands";
import type { PluginEntry } from "./records";
import type { StateStoreView } from "../../state/useStateStore";
import { useProfileModsSync } from "../profiles/profileModsSync";
import { isBepinexProfile } from "./bepinexProfile";
import { withPluginAnswers } from "./plugins";

export async function readPlugins(profileId: string): Promise<PluginEntry[] | null> {
  const answer = await valheim.listProfilePlugins({ profileId });
  return answer.ok ? answer.value : null;
}

/** Keeps every BepInEx profile's stored mods in step with its plugin folders; saves only when a list changed. */
export function usePluginSync(store: StateStoreView): void {
  const latest = useRef(store);
  latest.current = store;

  useProfileModsSync(inShell && store.ready, async (live) => {
    const profiles = latest.current.state.profiles.filter(isBepinexProfile);
    if (profiles.length === 0) return;
    const answers = await Promise.all(
      profiles.map(async (profile) => [profile.id, await readPlugins(profile.id)] as const),
    );
    if (!live()) return;
    const found = new Map<string, PluginEntry[]>();
    for (const [id, list] of answers) if (list) found.set(id, list);
    // An unchanged answer leaves the store alone: an update marks it saving, which renders the frame.
    const current = latest.current;
    if (found.size > 0 && withPluginAnswers(current.state, found) !== current.state)
      await current.update((doc) => withPluginAnswers(doc, found));
  });
}
