import type { GameSession } from "../../context/games";
import type { StateStoreView } from "../../state/useStateStore";
import { isKenshiProfileRunning } from "./kenshiSession";
import { type KenshiSessionHook, useKenshiSession } from "./useKenshiSession";

export interface KenshiGameSession extends GameSession, KenshiSessionHook {}

/** Kenshi's session in the shape the shared views use, with its status kept for its own card. */
export function useKenshiGameSession(setError: StateStoreView["setError"], active: boolean): KenshiGameSession {
  const hook = useKenshiSession(setError, active);
  return {
    ...hook,
    live: hook.status?.running === true,
    isRunning: (profileId) => isKenshiProfileRunning(hook.status, profileId),
  };
}
