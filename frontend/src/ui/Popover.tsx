import { type KeyboardEvent, type ReactNode, useEffect, useLayoutEffect, useState } from "react";
import { createPortal } from "react-dom";
import { menuTarget } from "./menuKeys";
import { addOpenLayer, footerTop } from "./openLayers";
import { layerBounds, placePopover } from "./placement";
import type { PopoverState } from "./usePopover";

interface PopoverProps<T extends HTMLElement> {
  state: PopoverState<T>;
  className: string;
  /** "menu" gets the menu keys: arrows, Home and End move between items; Tab closes. */
  role: "menu" | "dialog";
  label?: string;
  children: ReactNode;
}

const ITEMS = '[role="menuitem"]:not(:disabled)';
const LANDMARKS = "header, main, nav, aside, footer, section[aria-label], [role=dialog]";

/** The landmark of the trigger, where the popover is drawn so that readers find it in the same place. */
const layerHost = (trigger: HTMLElement | null): HTMLElement =>
  trigger?.closest<HTMLElement>(LANDMARKS) ?? document.body;

/**
 * A popover drawn over the whole page (nothing clips it), placed by the shared rule: under its
 * trigger, or above it when the footer or the window edge leaves no room, always inside both.
 */
export function Popover<T extends HTMLElement>({ state, className, role, label, children }: PopoverProps<T>) {
  const { ref, layerRef, close } = state;
  const [place, setPlace] = useState<{ left: number; top: number; maxHeight: number } | null>(null);

  useLayoutEffect(() => {
    const layer = layerRef.current;
    if (!layer) return undefined;
    const update = () => {
      const anchor = ref.current?.getBoundingClientRect();
      if (!anchor) return;
      const size = { width: layer.offsetWidth, height: layer.scrollHeight + layer.offsetHeight - layer.clientHeight };
      const next = placePopover(
        anchor,
        size,
        layerBounds({ width: window.innerWidth, height: window.innerHeight }, footerTop()),
      );
      setPlace((now) =>
        now && now.left === next.left && now.top === next.top && now.maxHeight === next.maxHeight ? now : next,
      );
    };
    update();
    const observer = new ResizeObserver(update);
    observer.observe(layer);
    window.addEventListener("resize", update);
    window.addEventListener("scroll", update, true);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", update);
      window.removeEventListener("scroll", update, true);
    };
  }, [ref, layerRef]);

  useEffect(() => {
    const layer = layerRef.current;
    return layer ? addOpenLayer(layer) : undefined;
  }, [layerRef]);
  // A menu takes the focus to its first item once it is placed (a hidden element takes none).
  const placed = place !== null;
  useEffect(() => {
    if (placed && role === "menu") layerRef.current?.querySelector<HTMLElement>(ITEMS)?.focus({ preventScroll: true });
  }, [placed, role, layerRef]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (role !== "menu") return;
    if (event.key === "Tab") {
      close();
      return;
    }
    const items = [...event.currentTarget.querySelectorAll<HTMLElement>(ITEMS)];
    const next = menuTarget(event.key, items.indexOf(document.activeElement as HTMLElement), items.length);
    if (next === null) return;
    event.preventDefault();
    items[next]?.focus();
  };

  return createPortal(
    // biome-ignore lint/a11y/noStaticElementInteractions: the role is always "menu" or "dialog", which Biome cannot see through the variable
    // biome-ignore lint/a11y/useAriaPropsSupportedByRole: likewise, both roles take a label
    <div
      ref={layerRef}
      className={className}
      role={role}
      aria-label={label}
      onKeyDown={onKeyDown}
      style={place ? { left: place.left, top: place.top, maxHeight: place.maxHeight } : { visibility: "hidden" }}
    >
      {children}
    </div>,
    layerHost(ref.current),
  );
}
