import { useCallback } from "react";
import { isNativeRequired } from "../../bridge/errors";
import type { SessionResources } from "../play/meters";
import type { SessionStatus } from "./records";
import * as valheim from "./commands";
import { useLaunch } from "../../context/useLaunch";
import { usePolledStatus } from "../../context/usePolledStatus";
import type { Profile } from "../../state/schemas";
import type { StateStoreView } from "../../state/useStateStore";
import { isBepinexProfile } from "./bepinexProfile";
import { keepLastMeters, sessionReading } from "./sessionReading";

const POLL_MS = 2000;

export interface ValheimSessionHook {
  status: SessionStatus | null;
  resources: SessionResources | null;
  launching: boolean;
  launch(installationPath: string, profile: Profile): Promise<boolean>;
  focusSession(): Promise<void>;
}

export const launchModeOf = (profile: Profile) => (isBepinexProfile(profile) ? "profile" : "vanilla");

export const isProfileRunning = (status: SessionStatus | null, profileId: string): boolean =>
  status?.running === true && status.profileId === profileId;

function packIdOf(profile: Profile): string | null {
  const packId = profile.settings.packId;
  return typeof packId === "string" && packId !== "" ? packId : null;
}

/** Polls the Valheim session every two seconds while enabled, and starts launches. */
export function useValheimSession(setError: StateStoreView["setError"], enabled = true): ValheimSessionHook {
  const { status: reading, refresh: poll } = usePolledStatus(
    enabled,
    POLL_MS,
    async () => {
      const [statusAnswer, resourceAnswer] = await Promise.all([valheim.sessionStatus(), valheim.sessionResources()]);
      return sessionReading(statusAnswer, resourceAnswer);
    },
    setError,
    keepLastMeters,
  );
  const status = reading?.status ?? null;
  const resources = reading?.resources ?? null;

  const { launching, start } = useLaunch(setError, poll);
  const launch = useCallback(
    (installationPath: string, profile: Profile) => {
      const mode = launchModeOf(profile);
      return start(profile, mode, () =>
        valheim.launch({
          installationPath,
          profileId: profile.id,
          packId: packIdOf(profile),
          mode,
          profileName: profile.name,
        }),
      );
    },
    [start],
  );

  const focusSession = useCallback(async () => {
    const result = await valheim.openSessionWindow({ profileName: status?.profileName || "Valheim session" });
    if (!result.ok && !isNativeRequired(result)) setError(result.error);
  }, [setError, status?.profileName]);

  return { status, resources, launching, launch, focusSession };
}
