import { useState } from "react";
import { type CommandResult, isNativeRequired, type PageError } from "../bridge/errors";
import { usePolling } from "../ui/usePolling";
import { sameData } from "./sameData";

export interface PolledStatus<T> {
  /** The latest status read, null until the first answer. */
  status: T | null;
  /** Reads the status once more now (after a launch); does nothing while polling is off. */
  refresh: () => void;
}

/** How an answer joins the status kept so far; by default it replaces it. */
export type Settle<T> = (kept: T | null, answer: T) => T;

const replace = <T>(_kept: T | null, answer: T): T => answer;

/**
 * Reads a status at once and every `intervalMs` while enabled, and keeps the latest. An answer that
 * holds the same data as the kept status leaves the kept one in place, so the views that show it
 * do not render again for nothing. An answer that arrives after polling stopped is dropped; a
 * failure keeps the last status and goes to `setError`, except NATIVE_REQUIRED: a page outside the
 * desktop window has no game to follow.
 */
export function usePolledStatus<T>(
  enabled: boolean,
  intervalMs: number,
  read: () => Promise<CommandResult<T>>,
  setError: (error: PageError) => void,
  settle: Settle<T> = replace,
): PolledStatus<T> {
  const [status, setStatus] = useState<T | null>(null);
  const refresh = usePolling(
    enabled,
    async (live) => {
      const answer = await read();
      if (!live()) return;
      if (!answer.ok) {
        if (!isNativeRequired(answer)) setError(answer.error);
        return;
      }
      setStatus((kept) => {
        const next = settle(kept, answer.value);
        return kept !== null && sameData(kept, next) ? kept : next;
      });
    },
    intervalMs,
  );
  return { status, refresh };
}
