import { useCallback } from "react";
import * as kenshi from "./commands";
import type { KenshiSessionStatus } from "./records";
import { useLaunch } from "../../context/useLaunch";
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
  const { status, refresh: poll } = usePolledStatus(
    enabled,
    POLL_MS,
    async () => await kenshi.sessionStatus(),
    setError,
  );

  const { launching, start } = useLaunch(setError, poll);
  const launch = useCallback(
    (installationPath: string, profile: Profile) =>
      // Kenshi plays always carry "vanilla": the list's mode only distinguishes Valheim's launches.
      start(profile, "vanilla", () =>
        kenshi.launch({
          installationPath,
          profileId: profile.id,
          profileName: profile.name,
          enableReKenshi: enablesReKenshi(profile),
        }),
      ),
    [start],
  );

  return { status, launching, launch };
}
