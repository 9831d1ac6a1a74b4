import { useMemo } from "react";
import type { GameSession } from "../../context/games";
import type { StateStoreView } from "../../state/useStateStore";
import { isKenshiLaunchUnderWay, isKenshiProfileRunning } from "./kenshiSession";
import { type KenshiSessionHook, useKenshiSession } from "./useKenshiSession";

export interface KenshiGameSession extends GameSession, KenshiSessionHook {}

/** Kenshi's session in the shape the shared views use, with its status kept for its own card. */
export function useKenshiGameSession(setError: StateStoreView["setError"], active: boolean): KenshiGameSession {
  const { status, launching, launch } = useKenshiSession(setError, active);
  // The same object while nothing changed, so the workspace's views do not render at every poll.
  return useMemo(
    () => ({
      status,
      // Also a Play that another window, or this one before a reload, started and still waits on.
      launching: launching || isKenshiLaunchUnderWay(status),
      launch,
      live: status?.running === true || isKenshiLaunchUnderWay(status),
      isRunning: (profileId: string) => isKenshiProfileRunning(status, profileId),
    }),
    [status, launching, launch],
  );
}
