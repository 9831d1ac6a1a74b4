import { useEffect, useRef } from "react";
import { inShell } from "../../bridge/shell";
import { typedResult } from "../../bridge/sessionRecords";
import { valheim } from "../../bridge/valheim";
import { type PluginEntry, pluginListSchema } from "../../bridge/valheimRecords";
import type { StateStoreView } from "../../state/useStateStore";
import { isBepinexProfile } from "../profiles/profileRules";
import { withPluginAnswers } from "./plugins";

export const PLUGIN_POLL_MS = 4000;

// The refresh handler reaches the one running sync without threading it through the frame.
const listeners = new Set<() => void>();

/** Runs the state document's plugin sync now (after a folder was opened or a mod added). */
export function refreshProfileMods(): void {
  for (const listener of listeners) listener();
}

export async function readPlugins(profileId: string): Promise<PluginEntry[] | null> {
  const answer = typedResult(await valheim.listProfilePlugins(profileId), pluginListSchema);
  return answer.ok ? answer.value : null;
}

/**
 * Keeps every BepInEx profile's stored mods in step with its plugin folders: at start, every four
 * seconds, on window focus and on request; saves only when a list changed.
 */
export function usePluginSync(store: StateStoreView): void {
  const latest = useRef(store);
  latest.current = store;
  const enabled = inShell && store.ready;

  useEffect(() => {
    if (!enabled) return undefined;
    let alive = true;
    const sync = async () => {
      const profiles = latest.current.state.profiles.filter(isBepinexProfile);
      if (profiles.length === 0) return;
      const answers = await Promise.all(profiles.map(async (profile) => [profile.id, await readPlugins(profile.id)] as const));
      if (!alive) return;
      const found = new Map<string, PluginEntry[]>();
      for (const [id, list] of answers) if (list) found.set(id, list);
      if (found.size > 0) await latest.current.update((doc) => withPluginAnswers(doc, found));
    };
    const run = () => void sync();
    run();
    const timer = window.setInterval(run, PLUGIN_POLL_MS);
    window.addEventListener("focus", run);
    listeners.add(run);
    return () => {
      alive = false;
      window.clearInterval(timer);
      window.removeEventListener("focus", run);
      listeners.delete(run);
    };
  }, [enabled]);
}
