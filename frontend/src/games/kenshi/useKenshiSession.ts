import { useCallback, useState } from "react";
import { isNativeRequired } from "../../bridge/errors";
import { kenshi } from "../../bridge/kenshi";
import { type KenshiSessionStatus, kenshiSessionStatusSchema, typedResult } from "../../bridge/sessionRecords";
import { recentPlays, recentProfiles } from "../../context/recentLists";
import type { Profile } from "../../state/schemas";
import type { StateStoreView } from "../../state/useStateStore";
import { enablesReKenshi } from "./kenshiSession";
import { type Live, usePolling } from "../play/usePolling";

const POLL_MS = 2000;

export interface KenshiSessionHook {
  status: KenshiSessionStatus | null;
  launching: boolean;
  launch(installationPath: string, profile: Profile): Promise<boolean>;
}

function remember(record: () => unknown) {
  try {
    record();
  } catch {
    // The recent lists are a convenience; a full storage loses only the entry.
  }
}

/** Polls the Kenshi session every two seconds while enabled, and starts launches. */
export function useKenshiSession(setError: StateStoreView["setError"], enabled = true): KenshiSessionHook {
  const [status, setStatus] = useState<KenshiSessionStatus | null>(null);
  const [launching, setLaunching] = useState(false);

  const poll = usePolling(
    enabled,
    async (live: Live) => {
      const typed = typedResult(await kenshi.sessionStatus(), kenshiSessionStatusSchema);
      if (!live()) return;
      if (!typed.ok) {
        if (!isNativeRequired(typed)) setError(typed.error);
        return;
      }
      setStatus(typed.value);
    },
    POLL_MS,
  );

  const launch = useCallback(
    async (installationPath: string, profile: Profile) => {
      setLaunching(true);
      setError(null);
      const result = await kenshi.launch(installationPath, profile.id, profile.name, enablesReKenshi(profile));
      setLaunching(false);
      if (!result.ok) {
        setError(result.error);
        return false;
      }
      // Kenshi plays always carry "vanilla": the list's mode only distinguishes Valheim's launches.
      remember(() => recentPlays.record(profile.id, profile.gameId, profile.name, "vanilla"));
      remember(() => recentProfiles.record(profile.id, profile.gameId, profile.name, "played"));
      poll();
      return true;
    },
    [poll, setError],
  );

  return { status, launching, launch };
}
