// Debian's Chromium driven by playwright-core; no browser is downloaded.
import { mkdir } from "node:fs/promises";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { accessibilityViolations } from "./axe.mjs";

const SHOTS = resolve(
  process.env.TALLOWBOX_SCREENSHOTS ?? new URL("../../../build/e2e-screenshots", import.meta.url).pathname,
);

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export async function newPage(browser, { width = 1280, height = 800 } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  return { page, context, errors };
}

/** Keeps a picture of the view for people to look at, without checking it (forced colours, which axe cannot read). */
export async function keepPicture(page, name) {
  await mkdir(SHOTS, { recursive: true });
  await page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

/**
 * Keeps a picture of a view for people to look at (tests never compare pixels), and checks the view
 * with axe-core at both window sizes (or at `sizes`): every view a test shows is one a player can reach.
 */
export async function screenshot(page, name, sizes) {
  await keepPicture(page, name);
  const violations = await accessibilityViolations(page, sizes);
  if (violations.length > 0) {
    const lines = violations.map((v) => `${v.size} ${v.impact} ${v.id}: ${v.help}\n    ${v.targets.join("\n    ")}`);
    throw new Error(`the view "${name}" has accessibility violations:\n  ${lines.join("\n  ")}`);
  }
}
