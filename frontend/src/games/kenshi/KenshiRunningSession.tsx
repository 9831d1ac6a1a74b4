import { ChevronRight } from "lucide-react";
import type { GameSession } from "../../context/games";
import { useFrame } from "../../context/FrameContext";
import type { KenshiGameSession } from "./kenshiGameSession";
import { kenshiSessionLine } from "./kenshiSession";

/** The Play page's card for the live Kenshi session. */
export function KenshiRunningSession({ session }: { session: GameSession }) {
  const { store, actions } = useFrame();
  const { status } = session as KenshiGameSession;
  if (!status?.running && !status?.launching) return null;
  const profileId = status.profileId ?? null;
  const name = status.profileName || store.state.profiles.find((p) => p.id === profileId)?.name || "Kenshi";
  return (
    <div className="running-session">
      <div className="running-session-head">
        <div className="running-session-text">
          <strong>{name}</strong>
          <span>{kenshiSessionLine(status)}</span>
        </div>
        <button type="button" className="button" onClick={() => actions.openProfileInGame("kenshi", profileId)}>
          Open game <ChevronRight size={14} />
        </button>
      </div>
    </div>
  );
}
