import { sendPluginCommand } from "./commandCaller";
import { inShell } from "./shell";

/** The main window's own controls; the page draws the title bar, so it drives these. */
export const currentWindow = {
  minimize: () => sendPluginCommand("plugin:window|minimize"),
  toggleMaximize: () => sendPluginCommand("plugin:window|toggle_maximize"),
  close: () => sendPluginCommand("plugin:window|close"),
  isMaximized: async () => Boolean(await sendPluginCommand("plugin:window|is_maximized")),
  startDragging: () => sendPluginCommand("plugin:window|start_dragging"),
  onResized(listener: () => void): () => void {
    window.addEventListener("resize", listener);
    return () => window.removeEventListener("resize", listener);
  },
};

const DRAG_REGION = "[data-drag-region]";

/**
 * A press of the primary button directly on a drag region (not on a control inside it) moves the
 * window; a double click there toggles maximize. Answers the function that removes the listeners.
 */
export function installDragRegions(root: Document = document): () => void {
  if (!inShell) return () => undefined;
  const onDragTarget = (event: MouseEvent) =>
    event.button === 0 && event.target instanceof Element && event.target.matches(DRAG_REGION);
  const onMouseDown = (event: MouseEvent) => {
    if (!onDragTarget(event) || event.detail > 1) return;
    currentWindow.startDragging().catch(() => undefined);
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (!onDragTarget(event)) return;
    currentWindow.toggleMaximize().catch(() => undefined);
  };
  root.addEventListener("mousedown", onMouseDown);
  root.addEventListener("dblclick", onDoubleClick);
  return () => {
    root.removeEventListener("mousedown", onMouseDown);
    root.removeEventListener("dblclick", onDoubleClick);
  };
}
