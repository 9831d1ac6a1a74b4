// Waits for a condition the page or the test host reaches on its own; a stuck flow fails with
// the caller's description instead of hanging the run.
const LIMIT_MS = 30000;

export async function until(check, what = "the condition") {
  const deadline = Date.now() + LIMIT_MS;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
}
