import { useWorkspace } from "../workspace/WorkspaceContext";
import { ReKenshiSection } from "./ReKenshiSection";
import { RuntimeRow, RuntimeSection } from "./RuntimeSection";
import { baseGameRow, bepInExRow, runtimeComponent } from "./runtimeTexts";

/** The "Runtimes" tab: the base game, then the mod runtimes of the game. */
export function RuntimesTab() {
  const { game, connector } = useWorkspace();
  const { inspection } = connector;
  return (
    <div className="runtimes">
      <div className="runtimes-intro">
        <h2 className="section-heading">Runtime versions</h2>
        <p className="section-text">Profiles request the game and framework versions they need. tallowbox reuses compatible installations and verified downloads.</p>
      </div>
      <RuntimeSection
        title="Base game versions"
        text={`${game.displayName} itself is the base required by every profile.`}
        aside={<span className="badge">Required</span>}
      >
        <RuntimeRow label="Current installation" texts={baseGameRow(game.displayName, inspection)} />
      </RuntimeSection>
      {game.id === "valheim" && (
        <RuntimeSection
          title="BepInEx"
          text="BepInEx is the Valheim mod runtime. Each profile keeps its own copy and mods. The connected game folder is not rewritten on launch."
          aside={<span className="badge violet">Profile runtime</span>}
        >
          <RuntimeRow label="Runtime status" texts={bepInExRow(runtimeComponent(inspection, "bepinex"))} />
          <p className="runtime-note">
            New BepInEx profiles get a local BepInEx package. Open the profile and use + Add mods, or browse Discover when listings are available.
          </p>
        </RuntimeSection>
      )}
      {game.id === "kenshi" && (
        <>
          <ReKenshiSection />
          <RuntimeSection title="KenshiLua" text="A future scripting runtime option for compatible profiles." aside={<span className="badge">Planned</span>}>
            <RuntimeRow label="Status" texts={{ main: "Not available yet", line: "Detection, version selection, and installation support are planned." }} />
          </RuntimeSection>
        </>
      )}
    </div>
  );
}
