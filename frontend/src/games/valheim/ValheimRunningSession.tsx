import { MonitorUp } from "lucide-react";
import type { GameSession } from "../../context/games";
import { useFrame } from "../../context/FrameContext";
import { ResourceMeters } from "../play/ResourceMeters";
import { valheimSessionOf } from "./valheimSession";

/** The Play page's card for the live Valheim session, with its meters. */
export function ValheimRunningSession({ session: shared }: { session: GameSession }) {
  const { store } = useFrame();
  const session = valheimSessionOf(shared);
  const { status } = session;
  if (!status?.running) return null;
  const stored = store.state.profiles.find((p) => p.id === status.profileId);
  const line =
    status.mode === "vanilla"
      ? "Vanilla launch"
      : status.chainloaderComplete
        ? `${status.loadedPlugins.length} mods loaded`
        : "Waiting for BepInEx output";
  return (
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
}
