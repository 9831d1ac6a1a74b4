import { TriangleAlert } from "lucide-react";
import { useEffect, useRef } from "react";
import { type KeptCopy, OUTSIDE_CHANGE_LINE, OUTSIDE_CHANGE_TITLE, PREVIOUS_COPY_LINE } from "./editorRules";

/**
 * Where the last save or restore kept the text it replaced. A text another program saved meanwhile
 * is an alert, said at once and kept on screen with the path until dismissed; the previous copy a
 * plain line.
 */
export function KeptCopyNotice({ kept, onDismiss }: { kept: KeptCopy; onDismiss: () => void }) {
  if (kept.kind === "previous") {
    return (
      <p className="muted config-previous-copy">
        {PREVIOUS_COPY_LINE} <code>{kept.path}</code>.
      </p>
    );
  }
  return <OutsideChangeNotice path={kept.path} onDismiss={onDismiss} />;
}

function OutsideChangeNotice({ path, onDismiss }: { path: string; onDismiss: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  // Whole in view when it appears, clear of the actions bar that stays at the bottom of the editor.
  useEffect(() => box.current?.scrollIntoView({ block: "nearest" }), []);
  return (
    <div className="notice config-outside-change" role="alert" ref={box}>
      <TriangleAlert size={15} className="config-outside-change-icon" aria-hidden />
      <div className="config-outside-change-body">
        <strong>{OUTSIDE_CHANGE_TITLE}</strong>
        <p>{OUTSIDE_CHANGE_LINE}</p>
        <code>{path}</code>
      </div>
      <button type="button" className="button" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
