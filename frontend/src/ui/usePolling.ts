import { useCallback, useEffect, useRef } from "react";

/** Tells a poll whether its answer is still wanted: false once the polling stopped or restarted. */
export type Live = () => boolean;

/**
 * Runs `poll` at once and then every `intervalMs` while enabled. The answer is a function that runs
 * it once more now (after a launch, on focus); it does nothing while polling is off.
 */
export function usePolling(enabled: boolean, poll: (live: Live) => unknown, intervalMs: number): () => void {
  const latest = useRef(poll);
  latest.current = poll;
  const current = useRef<(() => void) | null>(null);

  useEffect(() => {
    if (!enabled) return undefined;
    let alive = true;
    const live = () => alive;
    const run = () => void latest.current(live);
    current.current = run;
    run();
    const timer = window.setInterval(run, intervalMs);
    return () => {
      alive = false;
      window.clearInterval(timer);
      if (current.current === run) current.current = null;
    };
  }, [enabled, intervalMs]);

  return useCallback(() => current.current?.(), []);
}
