import { type ReactElement, type ReactNode, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { openLayerRects } from "./openLayers";
import { layerBounds, placeTooltipClear, type TooltipSide } from "./placement";

const POINTER_DELAY_MS = 280;
const FOCUS_DELAY_MS = 80;

/** Where a tooltip is drawn: inside its control's landmark (or dialog), so it is read with the rest of it. */
const LAYER_HOSTS =
  "dialog, [role='dialog'], main, aside, nav, header, footer, section[aria-label], [role='main'], [role='complementary'], [role='navigation'], [role='banner'], [role='contentinfo'], [role='region']";

interface TooltipProps {
  text: ReactNode;
  side?: TooltipSide;
  /** True while the trigger's own popover is open: the tooltip hides and stays hidden. */
  suppressed?: boolean;
  children: ReactElement;
}

/**
 * Shows after a short hover (or quicker on keyboard focus); hides at once on leave, blur, a press or
 * Escape (which it takes for itself, so an open dialog stays). It never covers an open popover: it
 * moves to another side, or is not drawn.
 */
export function Tooltip({ text, side = "right", suppressed = false, children }: TooltipProps) {
  const anchorRef = useRef<HTMLSpanElement>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const timer = useRef<number | undefined>(undefined);
  // A press hides the tooltip until the pointer leaves; the focus the press gives does not bring it back.
  const pressed = useRef(false);
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  const hide = useCallback(() => {
    window.clearTimeout(timer.current);
    setOpen(false);
    setPosition(null);
  }, []);
  const showAfter = useCallback(
    (delay: number) => {
      window.clearTimeout(timer.current);
      if (!suppressed) timer.current = window.setTimeout(() => setOpen(true), delay);
    },
    [suppressed],
  );
  useEffect(() => () => window.clearTimeout(timer.current), []);
  useEffect(() => {
    if (suppressed) hide();
  }, [suppressed, hide]);
  useEffect(() => {
    if (!open) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      hide();
    };
    // Ahead of every other listener: the tooltip is the layer on top.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [open, hide]);

  useLayoutEffect(() => {
    if (!open || !anchorRef.current || !tipRef.current) return;
    const target = anchorRef.current.firstElementChild ?? anchorRef.current;
    const anchor = target.getBoundingClientRect();
    const tip = tipRef.current.getBoundingClientRect();
    const bounds = layerBounds({ width: window.innerWidth, height: window.innerHeight });
    const place = placeTooltipClear(anchor, tip, bounds, side, openLayerRects(target));
    if (place) setPosition(place);
    else setOpen(false);
  }, [open, side]);

  return (
    // biome-ignore lint/a11y/noStaticElementInteractions: the wrapper hears its control's pointer and focus events; it is no control itself
    <span
      className="tooltip-anchor"
      ref={anchorRef}
      onPointerEnter={() => showAfter(POINTER_DELAY_MS)}
      onPointerLeave={() => {
        pressed.current = false;
        hide();
      }}
      onPointerDown={() => {
        pressed.current = true;
        hide();
      }}
      onFocus={() => !pressed.current && showAfter(FOCUS_DELAY_MS)}
      onBlur={hide}
    >
      {children}
      {open &&
        createPortal(
          <div
            ref={tipRef}
            className={position ? "tooltip visible" : "tooltip"}
            role="tooltip"
            style={position ? { left: position.left, top: position.top } : undefined}
          >
            {text}
          </div>,
          anchorRef.current?.closest(LAYER_HOSTS) ?? document.body,
        )}
    </span>
  );
}
