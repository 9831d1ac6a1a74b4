import { ChevronRight, MonitorUp } from "lucide-react";
import type { ReactNode } from "react";
import { useFrame } from "../../frame/FrameContext";
import { kenshiSessionLine } from "./kenshiSession";
import { ResourceMeters } from "./ResourceMeters";
import type { KenshiSessionHook } from "./useKenshiSession";
import { type ValheimSessionHook, useValheimSession } from "./useValheimSession";

/** The Play page's "Running sessions" panel: the live Valheim session with its meters. */
/** Polls on its own unless the page hands it the hook it already runs. */
export function RunningSessions({ shared, kenshi }: { shared?: ValheimSessionHook; kenshi?: KenshiSessionHook }) {
  const { store, actions } = useFrame();
  const kenshiStatus = kenshi?.status;
  const own = useValheimSession(store.setError, shared === undefined);
  const session = shared ?? own;
  const { status } = session;
  const stored = store.state.profiles.find((p) => p.id === status?.profileId);

  const live = status?.running === true || kenshiStatus?.running === true;
  let body: ReactNode;
  if (status?.running) {
    const line =
      status.mode === "vanilla"
        ? "Vanilla launch"
        : status.chainloaderComplete
          ? `${status.loadedPlugins.length} mods loaded`
          : "Waiting for BepInEx output";
    body = (
      <div className="running-session">
        <div className="running-session-head">
          <div className="running-session-text">
            <strong>{status.profileName || stored?.name || "Valheim"}</strong>
            <span>{line}</span>
          </div>
          <button type="button" className="button" onClick={() => void session.focusSession()}>
            <MonitorUp size={14} /> Focus session
          </button>
        </div>
        <ResourceMeters resources={session.resources} compact />
      </div>
    );
  } else if (kenshiStatus?.running) {
    const profileId = kenshiStatus.profileId ?? null;
    const name = kenshiStatus.profileName || store.state.profiles.find((p) => p.id === profileId)?.name || "Kenshi";
    body = (
      <div className="running-session">
        <div className="running-session-head">
          <div className="running-session-text">
            <strong>{name}</strong>
            <span>{kenshiSessionLine(kenshiStatus)}</span>
          </div>
          <button type="button" className="button" onClick={() => actions.openProfileInGame("kenshi", profileId)}>
            Open game <ChevronRight size={14} />
          </button>
        </div>
      </div>
    );
  } else {
    body = (
      <div className="play-empty">
        <strong>No sessions running</strong>
        <p>When a game is running, its session shows up here.</p>
      </div>
    );
  }

  return (
    <section className="running-sessions" aria-label="Running sessions">
      <h2 className="section-heading">
        <span className={live ? "session-dot live" : "session-dot"} aria-hidden="true" />
        Running sessions
      </h2>
      <p className="section-text">Live sessions appear here while a game is running.</p>
      {body}
    </section>
  );
}
