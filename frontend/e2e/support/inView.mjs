// Whether a control is where a player sees it without scrolling.
import assert from "node:assert/strict";

/** The control is inside the area's visible part and above the footer, with the area scrolled to its top. */
export async function assertInView(control, what) {
  const box = await control.evaluate((element) => {
    const area = element.closest(".app-main");
    area.scrollTop = 0;
    const bounds = area.getBoundingClientRect();
    const floor = Math.min(bounds.bottom, document.querySelector(".app-footer").getBoundingClientRect().top);
    const own = element.getBoundingClientRect();
    return { top: own.top, bottom: own.bottom, areaTop: bounds.top, floor };
  });
  assert.ok(box.top >= box.areaTop && box.bottom <= box.floor, `${what} in view: ${JSON.stringify(box)}`);
}

/** Whether `element` is inside the area's visible part and above the footer, as the area stands now. */
export function shownNow(element) {
  const area = element.closest(".app-main")?.getBoundingClientRect();
  if (!area) return false;
  const floor = Math.min(area.bottom, document.querySelector(".app-footer").getBoundingClientRect().top);
  const own = element.getBoundingClientRect();
  return own.top >= area.top && own.bottom <= floor;
}
