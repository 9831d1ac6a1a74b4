import { useEffect } from "react";
import { focusablesIn, focusElement } from "./focusables";

const HEADINGS = "h1, h2, h3";

/** Where the work goes on once `lost` is gone or disabled: the nearest part still shown that holds a heading or a control. */
function continuation(lost: HTMLElement, ancestors: HTMLElement[]): HTMLElement | null {
  for (const part of ancestors) {
    if (!part.isConnected || part === document.body) continue;
    const heading = [...part.querySelectorAll<HTMLElement>(HEADINGS)].find((h) => h.getClientRects().length > 0);
    if (heading) return heading;
    const control = focusablesIn(part).find((element) => element !== lost);
    if (control) return control;
  }
  return null;
}

function ancestorsOf(element: HTMLElement): HTMLElement[] {
  const chain: HTMLElement[] = [];
  for (let part = element.parentElement; part; part = part.parentElement) chain.push(part);
  return chain;
}

const lostFocus = () => document.activeElement === null || document.activeElement === document.body;

// The element the rescue last gave the focus to, while the focus is still there.
let rescuedTo: HTMLElement | null = null;

/**
 * A ref for the heading of a part that appears after a player's step (a file opened, a result
 * shown): it takes the focus when the focus was lost or only put somewhere by the rescue meanwhile.
 */
export function claimLostFocus(element: HTMLElement | null): void {
  if (!element) return;
  const active = document.activeElement;
  if (lostFocus() || (active !== null && active === rescuedTo)) focusElement(element);
}

/**
 * Keeps the keyboard in the work: when the focused control disappears (a view replaced) or is
 * disabled (a button that waits), the focus goes to the nearest heading or control around where it
 * was instead of the page body, and back to the control when it is enabled again.
 */
export function useFocusRescue() {
  useEffect(() => {
    let last: HTMLElement | null = null;
    let ancestors: HTMLElement[] = [];
    // The disabled control and the element that stands in for it until it is enabled again.
    let waiting: { control: HTMLElement; standIn: HTMLElement } | null = null;

    const onFocusIn = (event: FocusEvent) => {
      if (!(event.target instanceof HTMLElement)) return;
      if (event.target !== rescuedTo) rescuedTo = null;
      if (waiting && event.target !== waiting.standIn) waiting = null;
      last = event.target;
      ancestors = ancestorsOf(event.target);
    };
    const check = () => {
      if (waiting?.control.isConnected && !waiting.control.matches(":disabled")) {
        const { control, standIn } = waiting;
        waiting = null;
        if (document.activeElement === standIn) control.focus();
        return;
      }
      if (!last || !lostFocus() || !document.hasFocus()) return;
      const gone = !last.isConnected;
      const disabled = !gone && last.matches(":disabled");
      if (!gone && !disabled) return;
      const target = continuation(last, ancestors);
      if (!target) return;
      const control = last;
      focusElement(target);
      rescuedTo = target;
      if (disabled) waiting = { control, standIn: target };
    };
    // The browser lets go of a disabled control's focus when it next draws, so look again after that.
    let frame = 0;
    const schedule = () => {
      check();
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => window.setTimeout(check));
    };
    const observer = new MutationObserver(schedule);
    observer.observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["disabled"],
    });
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("focusout", schedule);
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("focusout", schedule);
    };
  }, []);
}
