// One browser page against a fresh test host: the frame every browser test of the program runs in.
import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { newPage } from "./browser.mjs";
import { startTestHost } from "./testhost.mjs";

/**
 * Starts a test host with `host` (startTestHost's options), writes `state` as its state file when
 * given, opens a page of `viewport` and runs `run({host, page})`. The test fails when the page
 * threw; the page and the host are closed however it ends.
 */
export async function withHostPage(browser, { host: hostOptions = {}, state, viewport } = {}, run) {
  const host = await startTestHost(hostOptions);
  try {
    if (state !== undefined) {
      await mkdir(host.dataDir, { recursive: true });
      await writeFile(host.stateFile, state);
    }
    const { page, context, errors } = await newPage(browser, viewport);
    try {
      await run({ host, page });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  } finally {
    await host.stop();
  }
}
