// Entry of the live session window.
import { inShell } from "./shared.js";

document.documentElement.dataset.runtime = inShell ? "desktop" : "browser";
