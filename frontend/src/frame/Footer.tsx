import { inShell } from "../bridge/shell";
import { SponsorBanner } from "../services/sponsor/SponsorBanner";
import { useFrame } from "../context/FrameContext";

/** The status bar; the sponsor slot sits at its end. */
export function Footer({ offerDetails }: { offerDetails: boolean }) {
  const { store, area, registry, actions } = useFrame();
  const game = area.kind === "game" ? registry.game(area.gameId) : undefined;
  const context = store.saving ? "Saving…" : game ? `${game.displayName} · profiles` : "Profiles";
  return (
    <footer className="app-footer">
      <div className="status-bar" role="status">
        <span className="status-dot" aria-hidden="true" />
        <span className="status-ready">{inShell ? "Ready" : "Browser preview"}</span>
        <span className="status-context">{context}</span>
        {offerDetails && (
          <button type="button" className="text-button" onClick={actions.showDetails}>
            Show details
          </button>
        )}
      </div>
      <div className="sponsor-slot">
        <SponsorBanner placement="desktop-launcher-banner" />
      </div>
    </footer>
  );
}
