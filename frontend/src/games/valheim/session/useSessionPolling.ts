import { useEffect, useState } from "react";
import type { SessionResources } from "../../play/meters";
import * as valheim from "../commands";
import type { SessionLog, SessionStatus } from "../records";
import { nextSelectedSource } from "./sessionView";

const POLL_MS = 1000;

export interface SessionData {
  status: SessionStatus | null;
  log: SessionLog | null;
  resources: SessionResources | null;
  error: string | null;
  selected: string | null;
}

const EMPTY: SessionData = { status: null, log: null, resources: null, error: null, selected: null };

/** Every second: status, log and resources together; the first failure's message is the error. */
export function useSessionPolling() {
  const [data, setData] = useState<SessionData>(EMPTY);
  useEffect(() => {
    let live = true;
    const poll = async () => {
      const [s, l, r] = await Promise.all([valheim.sessionStatus(), valheim.sessionLog(), valheim.sessionResources()]);
      if (!live) return;
      if (!s.ok || !l.ok || !r.ok) {
        const failed = !s.ok ? s.error : !l.ok ? l.error : !r.ok ? r.error : null;
        setData((old) => ({ ...old, error: failed?.message ?? null }));
        return;
      }
      setData((old) => ({
        status: s.value,
        log: l.value,
        resources: r.value,
        error: null,
        selected: nextSelectedSource(old.selected, s.value, l.value.sources),
      }));
    };
    void poll();
    const timer = window.setInterval(() => void poll(), POLL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, []);
  const select = (id: string) => setData((old) => ({ ...old, selected: id }));
  return { data, select };
}
