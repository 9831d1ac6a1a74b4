import { useMemo } from "react";
import type { GameSession } from "../../context/games";
import type { StateStoreView } from "../../state/useStateStore";
import { isProfileRunning, useValheimSession, type ValheimSessionHook } from "./useValheimSession";

export interface ValheimGameSession extends GameSession, ValheimSessionHook {}

/** Valheim's session in the shape the shared views use, with its status and meters kept for its own views. */
export function useValheimGameSession(setError: StateStoreView["setError"], active: boolean): ValheimGameSession {
  const { status, resources, launching, launch, focusSession } = useValheimSession(setError, active);
  // The same object while nothing changed, so the workspace's views do not render at every poll.
  return useMemo(
    () => ({
      status,
      resources,
      launching,
      launch,
      focusSession,
      live: status?.running === true,
      isRunning: (profileId: string) => isProfileRunning(status, profileId),
    }),
    [status, resources, launching, launch, focusSession],
  );
}

/** The workspace's session while a Valheim workspace is shown: its adapter made it. */
export const valheimSessionOf = (session: GameSession): ValheimGameSession => session as ValheimGameSession;
