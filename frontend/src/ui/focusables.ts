// What the keyboard can reach inside a part of the page, in Tab order (no positive tabindex is used).
const FOCUSABLE = [
  "a[href]",
  "button:not(:disabled)",
  "input:not(:disabled):not([type=hidden])",
  "select:not(:disabled)",
  "textarea:not(:disabled)",
  "[tabindex]:not([tabindex='-1'])",
].join(", ");

/** A radio group is one Tab stop: its checked button, or its first when none is checked. */
function isRadioStop(element: HTMLElement, root: ParentNode): boolean {
  if (!(element instanceof HTMLInputElement) || element.type !== "radio" || element.name === "") return true;
  const group = [...root.querySelectorAll<HTMLInputElement>("input[type=radio]")].filter(
    (r) => r.name === element.name,
  );
  const checked = group.find((radio) => radio.checked);
  return element === (checked ?? group[0]);
}

/** The controls of `root` that Tab stops at: enabled, drawn, and not inside an inert part. */
export function focusablesIn(root: ParentNode): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) =>
      element.getClientRects().length > 0 &&
      element.closest("[inert], fieldset:disabled") === null &&
      isRadioStop(element, root),
  );
}

/** Focuses `element`, making a heading or other passive element focusable by script only. */
export function focusElement(element: HTMLElement): void {
  if (!element.matches(FOCUSABLE) && !element.hasAttribute("tabindex")) element.setAttribute("tabindex", "-1");
  element.focus();
}
