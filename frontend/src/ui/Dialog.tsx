import { TriangleAlert } from "lucide-react";
import { type KeyboardEvent, type ReactNode, useEffect, useLayoutEffect, useRef, useState } from "react";
import { focusablesIn, focusElement } from "./focusables";
import { holdPageOutside } from "./inertOutside";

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

/** The control a dialog starts on: the one marked for it, else its first field, else its first control. */
function initialFocus(dialog: HTMLElement): HTMLElement | undefined {
  const marked = dialog.querySelector<HTMLElement>("[data-initial-focus]");
  if (marked) return marked;
  const controls = focusablesIn(dialog);
  return controls.find((control) => control.matches("input, select, textarea")) ?? controls[0];
}

/**
 * A modal over the page: focus moves in when it opens and Tab keeps it inside, the rest of the page
 * is inert, the backdrop and Escape close it unless it is busy, and focus goes back to the control
 * that opened it.
 */
export function Dialog({ title, backdropLabel, busy, warning = false, onClose, children }: DialogProps) {
  const layerRef = useRef<HTMLDivElement>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  // Read before the dialog takes the focus.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));

  useLayoutEffect(() => {
    const layer = layerRef.current;
    const release = layer ? holdPageOutside(layer) : () => undefined;
    const dialog = dialogRef.current;
    if (dialog) focusElement(initialFocus(dialog) ?? dialog);
    return () => {
      release();
      if (opener?.isConnected) opener.focus();
    };
  }, [opener]);

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape" && !busy) onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [busy, onClose]);

  // Tab from the last control goes to the first, Shift+Tab from the first to the last.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Tab") return;
    const controls = focusablesIn(event.currentTarget);
    const first = controls[0];
    const last = controls[controls.length - 1];
    if (!first || !last) {
      event.preventDefault();
      return;
    }
    const active = document.activeElement;
    if (event.shiftKey && (active === first || !event.currentTarget.contains(active))) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (active === last || !event.currentTarget.contains(active))) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div className="dialog-layer" ref={layerRef}>
      <button
        type="button"
        className="dialog-backdrop"
        aria-label={backdropLabel}
        tabIndex={-1}
        onClick={() => !busy && onClose()}
      />
      <div
        className="dialog"
        role="dialog"
        aria-modal="true"
        aria-label={title}
        ref={dialogRef}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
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
