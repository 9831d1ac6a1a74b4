import { type ReactElement, type ReactNode, useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { placeTooltip, type TooltipSide } from "./tooltipPlacement";

const POINTER_DELAY_MS = 280;
const FOCUS_DELAY_MS = 80;

interface TooltipProps {
  text: ReactNode;
  side?: TooltipSide;
  children: ReactElement;
}

/** Shows after a short hover (or quicker on keyboard focus); hides at once on leave or blur. */
export function Tooltip({ text, side = "right", children }: TooltipProps) {
  const anchorRef = useRef<HTMLSpanElement>(null);
  const tipRef = useRef<HTMLDivElement>(null);
  const timer = useRef<number | undefined>(undefined);
  const [open, setOpen] = useState(false);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  const showAfter = useCallback((delay: number) => {
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => setOpen(true), delay);
  }, []);
  const hide = useCallback(() => {
    window.clearTimeout(timer.current);
    setOpen(false);
    setPosition(null);
  }, []);
  useEffect(() => () => window.clearTimeout(timer.current), []);

  useLayoutEffect(() => {
    if (!open || !anchorRef.current || !tipRef.current) return;
    const anchor = (anchorRef.current.firstElementChild ?? anchorRef.current).getBoundingClientRect();
    const tip = tipRef.current.getBoundingClientRect();
    setPosition(placeTooltip(anchor, tip, { width: window.innerWidth, height: window.innerHeight }, side));
  }, [open, side]);

  return (
    <span
      className="tooltip-anchor"
      ref={anchorRef}
      onPointerEnter={() => showAfter(POINTER_DELAY_MS)}
      onPointerLeave={hide}
      onFocus={() => showAfter(FOCUS_DELAY_MS)}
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
          document.body,
        )}
    </span>
  );
}
