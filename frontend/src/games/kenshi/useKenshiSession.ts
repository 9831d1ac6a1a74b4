import { useCallback, useState } from "react";
import * as kenshi from "./commands";
import type { KenshiSessionStatus } from "./records";
import { rememberPlay } from "../../context/recentLists";
import { usePolledStatus } from "../../context/usePolledStatus";
import type { Profile } from "../../state/schemas";
import type { StateStoreView } from "../../state/useStateStore";
import { enablesReKenshi } from "./kenshiSession";

const POLL_MS = 2000;

export interface KenshiSessionHook {
  status: KenshiSessionStatus | null;
  launching: boolean;
  launch(installationPath: string, profile: Profile): Promise<boolean>;
}

/** Polls the Kenshi session every two seconds while enabled, and starts launches. */
export function useKenshiSession(setError: StateStoreView["setError"], enabled = true): KenshiSessionHook {
  const [launching, setLaunching] = useState(false);
  const { status, refresh: poll } = usePolledStatus(
    enabled,
    POLL_MS,
    async () => await kenshi.sessionStatus(),
    setError,
  );

  const launch = useCallback(
    async (installationPath: string, profile: Profile) => {
      setLaunching(true);
      setError(null);
      const result = await kenshi.launch({
        installationPath,
        profileId: profile.id,
        profileName: profile.name,
        enableReKenshi: enablesReKenshi(profile),
      });
      setLaunching(false);
      if (!result.ok) {
        setError(result.error);
        return false;
      }
      // Kenshi plays always carry "vanilla": the list's mode only distinguishes Valheim's launches.
      rememberPlay(profile, "vanilla");
      poll();
      return true;
    },
    [poll, setError],
  );

  return { status, launching, launch };
}
