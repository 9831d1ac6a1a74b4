import { RuntimeRow, RuntimeSection } from "../runtimes/RuntimeSection";
import { runtimeComponent } from "../runtimes/runtimeTexts";
import { bepInExRow } from "./bepinexRuntimeRow";
import { useWorkspace } from "../workspace/WorkspaceContext";

/** The "Runtimes" tab's BepInEx section. */
export function BepinexRuntimeSection() {
  const { inspection } = useWorkspace().connector;
  return (
    <RuntimeSection
      title="BepInEx"
      text="BepInEx is the Valheim mod runtime. Each profile keeps its own copy and mods. The connected game folder is not rewritten on launch."
      aside={<span className="badge violet">Profile runtime</span>}
    >
      <RuntimeRow label="Runtime status" texts={bepInExRow(runtimeComponent(inspection, "bepinex"))} />
      <p className="runtime-note">
        New BepInEx profiles get a local BepInEx package. Open the profile and use + Add mods, or browse Discover when
        listings are available.
      </p>
    </RuntimeSection>
  );
}
