// Run in the main window's page by the shell probe: waits for the application frame and answers
// what its rail and status bar show.
const deadline = Date.now() + 60000;
let rail = null;
while (Date.now() < deadline) {
  rail = document.querySelector('aside[aria-label="Game navigation"]');
  if (rail) break;
  await new Promise((resolve) => setTimeout(resolve, 100));
}
// Let the art load and the page paint before the screenshot.
await new Promise((resolve) => setTimeout(resolve, 1500));
return {
  rail: rail ? [...rail.querySelectorAll("button")].map((b) => b.getAttribute("aria-label")) : null,
  status: document.querySelector(".status-ready")?.textContent ?? null,
};
