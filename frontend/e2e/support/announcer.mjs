// What the window's live region says: the page's one polite announcer.
import { until } from "./until.mjs";

/** The announcer's line now. */
export const said = (page) => page.locator("#announcer").textContent();

/** Waits until the announcer says `line`; a wait that gives up tells what it says instead. */
export async function untilSaid(page, line) {
  try {
    await until(async () => (await said(page)) === line, `the announcer saying "${line}"`);
  } catch (error) {
    throw new Error(`${error.message}; it says "${await said(page)}"`);
  }
}
