// Run in the main window's page by the shell probe, after a line `const steps = [...]` that
// window_walk.sh puts in front: each step is [text] or [text, container selector] and is
// pressed in turn, like a user clicking through the program. Answers where the walk ended.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const label = (el) => (el.getAttribute("aria-label") || el.textContent || "").trim();

/** Presses the control and answers it, or null when none appeared in time. */
async function press([text, within]) {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    const scope = within ? document.querySelector(within) : document;
    // A card's label holds more than its name: an exact label wins, else one that starts with it.
    const candidates = scope ? [...scope.querySelectorAll("button, a, [role=tab], summary")] : [];
    const target = candidates.find((el) => label(el) === text) ?? candidates.find((el) => label(el).startsWith(text));
    if (target && !target.disabled) {
      target.click();
      return target;
    }
    await sleep(100);
  }
  return null;
}

while (!document.querySelector('aside[aria-label="Game navigation"]')) await sleep(100);
let pressed = null;
for (const step of steps) {
  pressed = await press(step);
  if (!pressed) return { stoppedAt: step[0], heading: document.querySelector("h1, h2")?.textContent ?? null };
  await sleep(700);
}
// Let pictures load and the page paint before the screenshot; a last control below the fold is
// brought into view, with what it showed above it.
await sleep(1500);
if (pressed?.isConnected) pressed.scrollIntoView({ block: "nearest" });
await sleep(300);
return { done: true, heading: document.querySelector("h1, h2")?.textContent ?? null };
