import { useCallback, useEffect, useRef, useState } from "react";
import { sameData } from "../../context/sameData";
import type { PluginEntry } from "./records";
import { PROFILE_MODS_POLL_MS } from "../profiles/profileModsSync";
import { readPlugins } from "./usePluginSync";

/**
 * The open profile's plugin list: read at once, then every four seconds; the loop restarts when the
 * profile or its stored mod count changes. Failures keep the last list, and so does an answer that
 * lists the same plugins (the views then do not render again); late answers are dropped.
 */
export function useProfilePlugins(profileId: string, enabled: boolean, storedCount: number) {
  const [plugins, setPlugins] = useState<PluginEntry[]>([]);
  const keep = useCallback((list: PluginEntry[]) => setPlugins((kept) => (sameData(kept, list) ? kept : list)), []);
  const current = useRef(profileId);
  current.current = profileId;

  const reread = useCallback(async () => {
    const asked = profileId;
    const list = await readPlugins(asked);
    if (list && current.current === asked) keep(list);
  }, [profileId, keep]);

  // biome-ignore lint/correctness/useExhaustiveDependencies(profileId): another profile's list is dropped at once
  useEffect(() => {
    setPlugins([]);
  }, [profileId]);

  // biome-ignore lint/correctness/useExhaustiveDependencies(storedCount): the loop restarts when the stored mod count changes
  useEffect(() => {
    if (!enabled) return undefined;
    let alive = true;
    const poll = async () => {
      const list = await readPlugins(profileId);
      if (alive && list) keep(list);
    };
    void poll();
    const timer = window.setInterval(() => void poll(), PROFILE_MODS_POLL_MS);
    return () => {
      alive = false;
      window.clearInterval(timer);
    };
  }, [profileId, enabled, storedCount, keep]);

  return { plugins, reread };
}
