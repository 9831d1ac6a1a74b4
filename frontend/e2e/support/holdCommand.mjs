// A command answered late, as a busy machine or a slow disk answers it.

/**
 * Holds the page's calls of `command` until `release` is called, and counts them. A later hold of
 * the same command takes over from this one once this one is released.
 */
export async function holdCommand(page, command) {
  let release = () => undefined;
  const gate = new Promise((done) => (release = done));
  let calls = 0;
  await page.route("**/invoke", async (route) => {
    if (route.request().postDataJSON()?.cmd === command) {
      calls += 1;
      await gate;
    }
    await route.continue();
  });
  return { release, isHeld: () => calls > 0, calls: () => calls };
}
