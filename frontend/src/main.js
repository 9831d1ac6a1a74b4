// Entry of the main window. The application frame mounts here; until it exists the page shows the
// boot placeholder.
import { inShell } from "./shared.js";

document.documentElement.dataset.runtime = inShell ? "desktop" : "browser";
