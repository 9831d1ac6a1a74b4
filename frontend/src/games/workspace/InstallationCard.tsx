import { CheckCircle2, CircleDashed, FolderOpen, RefreshCw, TriangleAlert } from "lucide-react";
import { installationCardTexts } from "../../state/inspection";
import { useWorkspace } from "./WorkspaceContext";
import { busyControl } from "../../ui/busyControl";

const MARKS = { valid: CheckCircle2, invalid: TriangleAlert, incomplete: TriangleAlert, unknown: CircleDashed };

export function InstallationCard() {
  const { game, connector, ready } = useWorkspace();
  const { inspection, loading } = connector;
  const texts = installationCardTexts(game.displayName, inspection, loading);
  const state = loading ? "unknown" : (inspection?.installation.validation.state ?? "unknown");
  const Mark = MARKS[state];
  return (
    <section className="installation-section" aria-label="Game installation">
      <h2 className="section-heading">Game installation</h2>
      <div className={`installation-card ${state}`} data-state={state}>
        <span className="installation-mark" aria-hidden="true">
          <Mark size={20} />
        </span>
        <div className="installation-text">
          <strong>{texts.title}</strong>
          <span>{texts.line}</span>
        </div>
        <div className="installation-actions">
          <button type="button" className="button" {...busyControl(loading)} onClick={connector.refresh}>
            <RefreshCw size={14} /> Refresh
          </button>
          <button
            type="button"
            className="button"
            {...busyControl(loading)}
            onClick={() => void connector.chooseFolder()}
          >
            <FolderOpen size={14} /> {ready ? "Change folder" : "Choose folder"}
          </button>
        </div>
      </div>
    </section>
  );
}
