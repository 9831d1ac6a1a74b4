import { useCallback, useState } from "react";
import { isNativeRequired } from "../../bridge/errors";
import { sessionResourcesSchema, type SessionResources, type SessionStatus, sessionStatusSchema, typedResult } from "../../bridge/sessionRecords";
import { valheim } from "../../bridge/valheim";
import { recentPlays, recentProfiles } from "../../context/recentLists";
import type { Profile } from "../../state/schemas";
import type { StateStoreView } from "../../state/useStateStore";
import { isBepinexProfile } from "./bepinexProfile";
import { type Live, usePolling } from "../play/usePolling";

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

function remember(record: () => unknown) {
  try {
    record();
  } catch {
    // The recent lists are a convenience; a full storage loses only the entry.
  }
}

/** Polls the Valheim session every two seconds while enabled, and starts launches. */
export function useValheimSession(setError: StateStoreView["setError"], enabled = true): ValheimSessionHook {
  const [status, setStatus] = useState<SessionStatus | null>(null);
  const [resources, setResources] = useState<SessionResources | null>(null);
  const [launching, setLaunching] = useState(false);

  const poll = usePolling(
    enabled,
    async (live: Live) => {
      const [statusAnswer, resourceAnswer] = await Promise.all([valheim.sessionStatus(), valheim.sessionResources()]);
      if (!live()) return;
      const typedStatus = typedResult(statusAnswer, sessionStatusSchema);
      if (!typedStatus.ok) {
        if (!isNativeRequired(typedStatus)) setError(typedStatus.error);
        return;
      }
      setStatus(typedStatus.value);
      const typedResources = typedResult(resourceAnswer, sessionResourcesSchema);
      if (typedResources.ok) setResources(typedResources.value);
    },
    POLL_MS,
  );

  const launch = useCallback(
    async (installationPath: string, profile: Profile) => {
      const mode = launchModeOf(profile);
      setLaunching(true);
      setError(null);
      const result = await valheim.launch(installationPath, profile.id, packIdOf(profile), mode, profile.name);
      setLaunching(false);
      if (!result.ok) {
        setError(result.error);
        return false;
      }
      remember(() => recentPlays.record(profile.id, profile.gameId, profile.name, mode));
      remember(() => recentProfiles.record(profile.id, profile.gameId, profile.name, "played"));
      poll();
      return true;
    },
    [poll, setError],
  );

  const focusSession = useCallback(async () => {
    const result = await valheim.openSessionWindow(status?.profileName || "Valheim session");
    if (!result.ok && !isNativeRequired(result)) setError(result.error);
  }, [setError, status?.profileName]);

  return { status, resources, launching, launch, focusSession };
}
