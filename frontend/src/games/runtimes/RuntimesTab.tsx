import { useWorkspace } from "../workspace/WorkspaceContext";
import { RuntimeRow, RuntimeSection } from "./RuntimeSection";
import { baseGameRow } from "./runtimeTexts";

/** The "Runtimes" tab: the base game, then the mod runtimes of the game. */
export function RuntimesTab() {
  const { game, adapter, connector } = useWorkspace();
  const { RuntimeSections } = adapter;
  const { inspection } = connector;
  return (
    <div className="runtimes">
      <div className="runtimes-intro">
        <h2 className="section-heading">Runtime versions</h2>
        <p className="section-text">
          Profiles request the game and framework versions they need. tallowbox reuses compatible installations and
          verified downloads.
        </p>
      </div>
      <RuntimeSection
        title="Base game versions"
        text={`${game.displayName} itself is the base required by every profile.`}
        aside={<span className="badge">Required</span>}
      >
        <RuntimeRow label="Current installation" texts={baseGameRow(game.displayName, inspection)} />
      </RuntimeSection>
      <RuntimeSections />
    </div>
  );
}
