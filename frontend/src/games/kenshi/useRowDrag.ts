import { type PointerEvent, useState } from "react";
import { dropTarget } from "./loadOrder";

const ROW_ATTRIBUTE = "data-row-index";

/** The row under a point, read from the rows' index attribute; null outside every row. */
function rowAt(x: number, y: number): number | null {
  const row = document.elementFromPoint(x, y)?.closest(`[${ROW_ATTRIBUTE}]`);
  const index = row ? Number(row.getAttribute(ROW_ATTRIBUTE)) : Number.NaN;
  return Number.isInteger(index) ? index : null;
}

interface DragState {
  start: number;
  hovered: number | null;
}

/**
 * Pointer dragging of list rows by their grips: a primary press on a grip captures the pointer,
 * moving marks the row under it, and releasing asks to move the start row to the row under the
 * pointer, or to the last marked row when released outside every row.
 */
export function useRowDrag(disabled: boolean, onMove: (from: number, to: number) => void) {
  const [drag, setDrag] = useState<DragState | null>(null);

  const gripProps = (index: number) => ({
    onPointerDown: (event: PointerEvent<HTMLElement>) => {
      if (disabled || event.button !== 0) return;
      event.preventDefault();
      event.currentTarget.setPointerCapture(event.pointerId);
      setDrag({ start: index, hovered: index });
    },
    onPointerMove: (event: PointerEvent<HTMLElement>) => {
      if (!drag) return;
      const under = rowAt(event.clientX, event.clientY);
      if (under !== null && under !== drag.hovered) setDrag({ ...drag, hovered: under });
    },
    onPointerUp: (event: PointerEvent<HTMLElement>) => {
      if (!drag) return;
      setDrag(null);
      const target = dropTarget(drag.start, drag.hovered, rowAt(event.clientX, event.clientY));
      if (target !== null) onMove(drag.start, target);
    },
    onPointerCancel: () => setDrag(null),
    // Capture lost without a release (the window lost the pointer): nothing moves.
    onLostPointerCapture: () => setDrag(null),
  });

  const rowProps = (index: number) => ({ [ROW_ATTRIBUTE]: index });

  return { dragging: drag?.start ?? null, hovered: drag?.hovered ?? null, gripProps, rowProps };
}
