// Where a keyboard walk starts: the focus put on a control the way a player could put it there.
import assert from "node:assert/strict";
import { until } from "./until.mjs";

/**
 * Focuses `control` once the page offers it, and fails unless it then holds the focus. A disabled
 * control takes no focus and one that waits (`aria-disabled`) takes no press (a view's controls wait
 * for its reads, which a busy machine answers late), and a focus call that missed would start the
 * walk wherever the focus happened to be.
 */
export async function focusOn(control) {
  await until(() => control.isEnabled(), `${control} enabled`);
  await control.focus();
  assert.ok(await control.evaluate((element) => element === document.activeElement), `${control} took no focus`);
}
