import { currentWindow } from "../../../bridge/window";

/** Closes this window through the shell, or as a browser page when the shell cannot. */
export function closeSessionWindow(): void {
  currentWindow.close().catch(() => window.close());
}
