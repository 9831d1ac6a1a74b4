import { TriangleAlert } from "lucide-react";
import { type ReactNode, useEffect } from "react";

interface DialogProps {
  title: string;
  /** The backdrop's accessible name, e.g. "Cancel delete". */
  backdropLabel: string;
  busy: boolean;
  /** A warning tile beside the title, for confirmations that destroy something. */
  warning?: boolean;
  onClose(): void;
  children: ReactNode;
}

/** A modal over the page: the backdrop and Escape close it unless it is busy. */
export function Dialog({ title, backdropLabel, busy, warning = false, onClose, children }: DialogProps) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !busy) onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [busy, onClose]);
  return (
    <div className="dialog-layer">
      <button type="button" className="dialog-backdrop" aria-label={backdropLabel} onClick={() => !busy && onClose()} />
      <div className="dialog" role="dialog" aria-modal="true" aria-label={title}>
        <div className="dialog-head">
          {warning && (
            <span className="dialog-warning" aria-hidden="true">
              <TriangleAlert size={18} />
            </span>
          )}
          <h2>{title}</h2>
        </div>
        {children}
      </div>
    </div>
  );
}
