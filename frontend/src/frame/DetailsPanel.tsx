import { TriangleAlert } from "lucide-react";
import { runtimeLabel } from "../games/profiles/profileRules";
import type { DetailsContent } from "./details";
import { useFrame } from "../context/FrameContext";
import { plural } from "../ui/plural";

export function DetailsPanel({ content }: { content: DetailsContent }) {
  const { store, actions, registry } = useFrame();
  const game = content.kind === "mod" ? registry.adapter(content.profile.gameId) : undefined;
  return (
    <aside className="context-panel" aria-label="Details">
      <div className="context-head">
        <div>
          <div className="context-title">DETAILS</div>
          <div className="context-subtitle">{content.kind === "warnings" ? "Warnings" : "Selected mod"}</div>
        </div>
        <button type="button" className="text-button" disabled={store.saving} onClick={actions.hideDetails}>
          Hide details
        </button>
      </div>
      {content.kind === "warnings" ? (
        <div className="summary-card">
          <div className="summary-heading">
            <TriangleAlert size={16} className="warning-icon" />
            <h3>{plural(content.warnings.length, "warning")}</h3>
            <span className="badge">Inspection</span>
          </div>
          <p>These findings came from the connected game installation. They do not change your files.</p>
          <ul className="warning-list">
            {content.warnings.map((warning, index) => (
              <li className="warning-item" key={`${warning.code}-${index}`}>
                <strong>{warning.code}</strong>
                <span>{warning.message}</span>
              </li>
            ))}
          </ul>
        </div>
      ) : (
        <div className="summary-card">
          <div className="summary-heading">
            <h3>{content.mod.packageId}</h3>
            <span className="badge">Mod</span>
          </div>
          <p>
            Selected from {content.profile.name}. Use the .cfg control on the mod row to open matching configuration
            files.
          </p>
          <dl className="facts">
            <dt>Profile</dt>
            <dd>{content.profile.name}</dd>
            <dt>Runtime</dt>
            <dd>{game && runtimeLabel(content.profile, game)}</dd>
            <dt>Package</dt>
            <dd>{content.mod.packageId}</dd>
            <dt>Version</dt>
            <dd>{content.mod.versionId}</dd>
          </dl>
          <p className="footnote">Open the profile to change mods, enable lists, and settings.</p>
        </div>
      )}
    </aside>
  );
}
