// Run in the main window's page by the shell probe, after a line `const steps = [...]` that
// window_walk.sh puts in front: each step is [text] or [text, container selector] and is
// pressed in turn, like a user clicking through the program. Answers where the walk ended.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const label = (el) => (el.getAttribute("aria-label") || el.textContent || "").trim();

async function press([text, within]) {
  const deadline = Date.now() + 20000;
  while (Date.now() < deadline) {
    const scope = within ? document.querySelector(within) : document;
    // A card's label holds more than its name: an exact label wins, else one that starts with it.
    const candidates = scope ? [...scope.querySelectorAll("button, a, [role=tab], summary")] : [];
    const target = candidates.find((el) => label(el) === text) ?? candidates.find((el) => label(el).startsWith(text));
    if (target && !target.disabled) {
      target.click();
      return true;
    }
    await sleep(100);
  }
  return false;
}

while (!document.querySelector('aside[aria-label="Game navigation"]')) await sleep(100);
for (const step of steps) {
  if (!(await press(step))) return { stoppedAt: step[0], heading: document.querySelector("h1, h2")?.textContent ?? null };
  await sleep(700);
}
// Let pictures load and the page paint before the screenshot.
await sleep(1500);
return { done: true, heading: document.querySelector("h1, h2")?.textContent ?? null };
