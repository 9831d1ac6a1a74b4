import { ArrowLeft } from "lucide-react";

/** The top of a profile's "Add mods" panel: the way back, the title and what the panel offers. */
export function AddPanelHeading({ intro, onBack }: { intro: string; onBack(): void }) {
  return (
    <>
      <button type="button" className="text-button" onClick={onBack}>
        <ArrowLeft size={14} /> Back to profile
      </button>
      <h1>Add mods</h1>
      <p>{intro}</p>
    </>
  );
}
