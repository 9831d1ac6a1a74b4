import type { Rect } from "./placement";

// The popovers and menus open right now, so that tooltips and other layers can keep clear of them.
const open = new Set<HTMLElement>();

export function addOpenLayer(element: HTMLElement): () => void {
  open.add(element);
  return () => open.delete(element);
}

/** The rectangles of the open layers, less the one that holds `inside` (a tooltip's own menu). */
export function openLayerRects(inside: Element): Rect[] {
  return [...open].filter((layer) => !layer.contains(inside)).map((layer) => layer.getBoundingClientRect());
}

/** The floor of every layer: the footer's top edge. */
export function footerTop(): number | undefined {
  return document.querySelector(".app-footer")?.getBoundingClientRect().top;
}
