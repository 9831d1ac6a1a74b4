// One placement rule for every layer drawn over the page (popovers, menus, tooltips): a layer
// stays inside the window and above the footer, flips to the other side of its anchor when it
// does not fit, and never covers another open layer.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Size {
  width: number;
  height: number;
}

/** The area a layer may use, edges in window pixels. */
export interface Bounds {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type TooltipSide = "right" | "left" | "bottom";

const MARGIN = 8;
const TOOLTIP_GAP = 10;
export const POPOVER_GAP = 9;

/** The window less its margin; a footer's top edge, when given, is the floor. */
export function layerBounds(viewport: Size, floor?: number): Bounds {
  const bottom = Math.min(viewport.height, floor ?? viewport.height) - MARGIN;
  return { left: MARGIN, top: MARGIN, right: viewport.width - MARGIN, bottom };
}

export function overlaps(a: Rect, b: Rect): boolean {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/**
 * A popover below its anchor with their right edges lined up; above it when it does not fit
 * below but fits above. When it fits on neither side it takes the roomier one and scrolls within
 * `maxHeight`. It is shifted sideways to stay inside the bounds.
 */
export function placePopover(
  anchor: Rect,
  size: Size,
  bounds: Bounds,
): { left: number; top: number; maxHeight: number } {
  const below = bounds.bottom - (anchor.top + anchor.height + POPOVER_GAP);
  const above = anchor.top - POPOVER_GAP - bounds.top;
  const downward = size.height <= below || (size.height > above && below >= above);
  const maxHeight = Math.max(0, downward ? below : above);
  const height = Math.min(size.height, maxHeight);
  const top = downward ? anchor.top + anchor.height + POPOVER_GAP : anchor.top - POPOVER_GAP - height;
  const left = clamp(
    anchor.left + anchor.width - size.width,
    bounds.left,
    Math.max(bounds.left, bounds.right - size.width),
  );
  return { left, top, maxHeight };
}

/**
 * A tooltip beside its anchor (or below it), kept inside the bounds: it flips to the left when it
 * would leave the right edge and above the anchor when it would leave the bottom; it never starts
 * left of or above the margin.
 */
export function placeTooltip(
  anchor: Rect,
  tip: Size,
  bounds: Bounds,
  side: TooltipSide,
): { left: number; top: number } {
  let left: number;
  let top: number;
  if (side === "bottom") {
    left = anchor.left + anchor.width / 2 - tip.width / 2;
    top = anchor.top + anchor.height + TOOLTIP_GAP;
  } else {
    top = anchor.top + anchor.height / 2 - tip.height / 2;
    left = side === "left" ? anchor.left - TOOLTIP_GAP - tip.width : anchor.left + anchor.width + TOOLTIP_GAP;
  }
  if (left + tip.width > bounds.right) left = anchor.left - TOOLTIP_GAP - tip.width;
  if (left < bounds.left) left = bounds.left;
  if (top + tip.height > bounds.bottom) top = anchor.top - TOOLTIP_GAP - tip.height;
  if (top < bounds.top) top = bounds.top;
  return { left, top };
}

const SIDES: TooltipSide[] = ["right", "left", "bottom"];

/**
 * The asked side first, then the others: the first place that covers none of the open layers.
 * Null when every place would cover one; the tooltip is then not drawn.
 */
export function placeTooltipClear(
  anchor: Rect,
  tip: Size,
  bounds: Bounds,
  side: TooltipSide,
  open: readonly Rect[],
): { left: number; top: number } | null {
  for (const candidate of [side, ...SIDES.filter((other) => other !== side)]) {
    const place = placeTooltip(anchor, tip, bounds, candidate);
    if (!open.some((layer) => overlaps({ ...place, ...tip }, layer))) return place;
  }
  return null;
}
