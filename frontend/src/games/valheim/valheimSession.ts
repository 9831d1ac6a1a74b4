import type { GameSession } from "../../context/games";
import type { StateStoreView } from "../../state/useStateStore";
import { isProfileRunning, useValheimSession, type ValheimSessionHook } from "./useValheimSession";

export interface ValheimGameSession extends GameSession, ValheimSessionHook {}

/** Valheim's session in the shape the shared views use, with its status and meters kept for its own views. */
export function useValheimGameSession(setError: StateStoreView["setError"], active: boolean): ValheimGameSession {
  const hook = useValheimSession(setError, active);
  return {
    ...hook,
    live: hook.status?.running === true,
    isRunning: (profileId) => isProfileRunning(hook.status, profileId),
  };
}

/** The workspace's session while a Valheim workspace is shown: its adapter made it. */
export const valheimSessionOf = (session: GameSession): ValheimGameSession => session as ValheimGameSession;
