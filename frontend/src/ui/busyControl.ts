import type { MouseEvent } from "react";

// A click (a press of Enter or Space included) on a control that waits reaches neither its handler
// nor its form, and a check box does not change.
const swallow = (event: MouseEvent) => {
  event.preventDefault();
  event.stopPropagation();
};

/**
 * The props of a control that waits while an action runs (its own, or one it would clash with):
 * it stays where it is in the Tab order and keeps the focus, says it is unavailable, and a press
 * does nothing. The native `disabled` would drop the focus, so a keyboard player would lose their
 * place; it stays for controls that have nothing to do.
 */
export function busyControl(busy: boolean): { "aria-disabled"?: true; onClickCapture?: typeof swallow } {
  return busy ? { "aria-disabled": true, onClickCapture: swallow } : {};
}
