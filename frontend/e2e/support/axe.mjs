// axe-core over the view a test stands on, at both window sizes the page is made for. A view with
// a violation of moderate impact or worse fails the test with the rule, the elements and the size.
import axe from "axe-core";

export const WINDOW_SIZES = [
  { width: 1440, height: 900 },
  { width: 1024, height: 640 },
];

const FAILING_IMPACTS = new Set(["critical", "serious", "moderate"]);

// The rule that compares a control's accessible name with its visible text is experimental in
// axe-core, so it is asked for by name.
const OPTIONS = { rules: { "label-content-name-mismatch": { enabled: true } }, resultTypes: ["violations"] };

async function runAxe(page) {
  const loaded = await page.evaluate(() => typeof window.axe === "object");
  if (!loaded) await page.addScriptTag({ content: axe.source });
  return page.evaluate(async (options) => {
    const results = await window.axe.run(document, options);
    return results.violations.map((v) => ({
      id: v.id,
      impact: v.impact,
      help: v.help,
      targets: v.nodes.map((n) => `${n.target.join(" ")} ${n.failureSummary?.split("\n")[1]?.trim() ?? ""}`),
    }));
  }, OPTIONS);
}

/** The layout settles at a new size before axe reads it. */
async function settle(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** The failing violations of the view at each window size, with the page left at its own size. */
export async function accessibilityViolations(page, sizes = WINDOW_SIZES) {
  const own = page.viewportSize();
  const found = [];
  try {
    for (const size of sizes) {
      await page.setViewportSize(size);
      await settle(page);
      for (const violation of await runAxe(page)) {
        if (FAILING_IMPACTS.has(violation.impact)) found.push({ size: `${size.width}x${size.height}`, ...violation });
      }
    }
  } finally {
    if (own) {
      await page.setViewportSize(own);
      await settle(page);
    }
  }
  return found;
}
