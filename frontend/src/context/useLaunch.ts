import { useCallback, useState } from "react";
import type { CommandResult, PageError } from "../bridge/errors";
import type { Profile } from "../state/schemas";
import { type RecentPlay, rememberPlay } from "./recentLists";

export interface Launcher {
  launching: boolean;
  /** Sends the game's launch for the profile: true when it started, else its error shown. */
  start(profile: Profile, mode: RecentPlay["mode"], send: () => Promise<CommandResult<unknown>>): Promise<boolean>;
}

/**
 * A launch as every game runs it: the last error cleared, the game's command sent, and once it
 * started the play remembered and the session read at once (`poll`) rather than at the next tick.
 */
export function useLaunch(setError: (error: PageError | null) => void, poll: () => void): Launcher {
  const [launching, setLaunching] = useState(false);
  const start = useCallback(
    async (profile: Profile, mode: RecentPlay["mode"], send: () => Promise<CommandResult<unknown>>) => {
      setLaunching(true);
      setError(null);
      const result = await send();
      setLaunching(false);
      if (!result.ok) {
        setError(result.error);
        return false;
      }
      rememberPlay(profile, mode);
      poll();
      return true;
    },
    [poll, setError],
  );
  return { launching, start };
}
