import { useEffect } from "react";
import { focusablesIn, focusElement } from "./focusables";

const HEADINGS = "h1, h2, h3";
const LISTS = "[role=list], ul, ol";
const ROWS = "[role=listitem], li";

/** Where a control stood when it left the page: its parent then, and the nodes beside it. */
interface Place {
  parent: Node;
  before: Node | null;
  after: Node | null;
}

/** Whether `element` comes after `place` in the page: after what stood before it, or at or after what followed. */
function follows(element: HTMLElement, { parent, before, after }: Place): boolean {
  if (before?.isConnected)
    return (
      (before.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0 && !before.contains(element)
    );
  if (after?.isConnected)
    return after.contains(element) || (after.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  return parent.isConnected && parent.contains(element);
}

/**
 * Where the work goes on in a list once the control the focus was on is gone from it (a button
 * that became a status, a row taken out): the next control after its place, as Tab would have gone
 * on; where none follows, its row if it is still there, else the last control before it.
 */
function continuationInList(ancestors: HTMLElement[], place: Place): HTMLElement | null {
  const list = ancestors.find((part) => part.matches(LISTS));
  if (!list?.isConnected) return null;
  const controls = focusablesIn(list);
  const next = controls.find((control) => follows(control, place));
  if (next) return next;
  const row = ancestors.slice(0, ancestors.indexOf(list)).find((part) => part.matches(ROWS));
  if (row?.isConnected) return row;
  return controls.findLast((control) => !follows(control, place)) ?? null;
}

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
 * Keeps the keyboard in the work: when the focused control disappears (a view replaced, a button
 * turned into the status it led to, a row taken out of a list) or is disabled, the focus goes on
 * where the work does instead of to the page body: in a list, to the next control after the
 * control's place (or its row), so a keyboard player keeps their place and the list stays where
 * it was scrolled; elsewhere to the nearest heading or control around it, and back to a disabled
 * control when it is enabled again. Controls that only wait for an action stay focusable
 * (busyControl), so this is for what truly goes away.
 */
export function useFocusRescue() {
  useEffect(() => {
    let last: HTMLElement | null = null;
    let ancestors: HTMLElement[] = [];
    // Where the focused control stood when it was taken out of the page.
    let place: Place | null = null;
    // The disabled control and the element that stands in for it until it is enabled again.
    let waiting: { control: HTMLElement; standIn: HTMLElement } | null = null;

    const onFocusIn = (event: FocusEvent) => {
      if (!(event.target instanceof HTMLElement)) return;
      if (event.target !== rescuedTo) rescuedTo = null;
      if (waiting && event.target !== waiting.standIn) waiting = null;
      last = event.target;
      ancestors = ancestorsOf(event.target);
      place = null;
    };
    const note = (records: MutationRecord[]) => {
      const control = last;
      if (!control || control.isConnected) return;
      for (const record of records) {
        for (const node of record.removedNodes) {
          if (node === control || node.contains(control))
            place = { parent: record.target, before: record.previousSibling, after: record.nextSibling };
        }
      }
    };
    const check = () => {
      note(observer.takeRecords());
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
      const target = (gone && place && continuationInList(ancestors, place)) || continuation(last, ancestors);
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
    const observer = new MutationObserver((records) => {
      note(records);
      schedule();
    });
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
