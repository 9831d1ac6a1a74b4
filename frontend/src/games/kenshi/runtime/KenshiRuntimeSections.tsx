import { RuntimeRow, RuntimeSection } from "../../runtimes/RuntimeSection";
import { ReKenshiSection } from "./ReKenshiSection";

/** The "Runtimes" tab's Kenshi sections: RE_Kenshi, then the planned KenshiLua. */
export function KenshiRuntimeSections() {
  return (
    <>
      <ReKenshiSection />
      <RuntimeSection
        title="KenshiLua"
        text="A future scripting runtime option for compatible profiles."
        aside={<span className="badge">Planned</span>}
      >
        <RuntimeRow
          label="Status"
          texts={{
            main: "Not available yet",
            line: "Detection, version selection, and installation support are planned.",
          }}
        />
      </RuntimeSection>
    </>
  );
}
