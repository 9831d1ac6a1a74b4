export type TooltipSide = "right" | "left" | "bottom";

interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const GAP = 10;
const MARGIN = 8;

/**
 * Where a tooltip goes: beside its anchor (or below it), kept 8 pixels inside the window. It flips
 * to the left when it would leave the right edge and above the anchor when it would leave the
 * bottom; it never starts left of the margin.
 */
export function placeTooltip(anchor: Rect, tip: { width: number; height: number }, viewport: { width: number; height: number }, side: TooltipSide) {
  let left: number;
  let top: number;
  if (side === "bottom") {
    left = anchor.left + anchor.width / 2 - tip.width / 2;
    top = anchor.top + anchor.height + GAP;
  } else {
    top = anchor.top + anchor.height / 2 - tip.height / 2;
    left = side === "left" ? anchor.left - GAP - tip.width : anchor.left + anchor.width + GAP;
  }
  if (left + tip.width > viewport.width - MARGIN) left = anchor.left - GAP - tip.width;
  if (left < MARGIN) left = MARGIN;
  if (top + tip.height > viewport.height - MARGIN) top = anchor.top - GAP - tip.height;
  if (top < MARGIN) top = MARGIN;
  return { left, top };
}
