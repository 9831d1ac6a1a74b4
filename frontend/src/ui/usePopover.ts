import { type RefObject, useCallback, useEffect, useRef, useState } from "react";

export interface PopoverState<T extends HTMLElement> {
  open: boolean;
  setOpen(open: boolean): void;
  toggle(): void;
  /** Closes; focus goes back to the trigger when it was inside the popover. */
  close(): void;
  /** The element around the trigger: the popover's anchor, and not "outside" for a pointer press. */
  ref: RefObject<T | null>;
  /** The popover itself, drawn apart from its trigger. */
  layerRef: RefObject<HTMLDivElement | null>;
}

const focusTrigger = (host: HTMLElement | null) => host?.querySelector<HTMLElement>("button, [tabindex]")?.focus();

/**
 * Open state of a popover that closes on a pointer press outside it and its trigger, or on Escape,
 * which gives the focus back to the trigger.
 */
export function usePopover<T extends HTMLElement>(): PopoverState<T> {
  const [open, setOpen] = useState(false);
  const ref = useRef<T>(null);
  const layerRef = useRef<HTMLDivElement>(null);

  const close = useCallback(() => {
    const active = document.activeElement;
    if (active && layerRef.current?.contains(active)) focusTrigger(ref.current);
    setOpen(false);
  }, []);
  const toggle = useCallback(() => setOpen((now) => !now), []);

  useEffect(() => {
    if (!open) return undefined;
    const inside = (target: EventTarget | null) =>
      target instanceof Node && (ref.current?.contains(target) === true || layerRef.current?.contains(target) === true);
    const onPointer = (event: PointerEvent) => {
      if (!inside(event.target)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      focusTrigger(ref.current);
      setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);
  return { open, setOpen, toggle, close, ref, layerRef };
}
