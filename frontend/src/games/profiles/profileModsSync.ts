import { useEffect } from "react";
import { type Live, usePolling } from "../../ui/usePolling";

export const PROFILE_MODS_POLL_MS = 4000;

// The refresh handler reaches the running syncs without threading them through the frame.
const listeners = new Set<() => void>();

/** Runs the state document's profile mod syncs of both games now (after an install, add or edit). */
export function refreshProfileMods(): void {
  for (const listener of listeners) listener();
}

/**
 * Keeps stored profile mods in step with the disk: runs `sync` at start, every four seconds,
 * whenever the window gains focus and on refreshProfileMods, while enabled.
 */
export function useProfileModsSync(enabled: boolean, sync: (live: Live) => Promise<void>): void {
  const syncNow = usePolling(enabled, sync, PROFILE_MODS_POLL_MS);
  useEffect(() => {
    if (!enabled) return undefined;
    window.addEventListener("focus", syncNow);
    listeners.add(syncNow);
    return () => {
      window.removeEventListener("focus", syncNow);
      listeners.delete(syncNow);
    };
  }, [enabled, syncNow]);
}
