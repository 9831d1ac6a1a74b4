import { Copy, Minus, Square, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { currentWindow } from "../bridge/window";
import { inShell } from "../bridge/shell";

/** Minimize, maximize or restore, close: only inside the shell, which has no frame of its own. */
export function WindowButtons() {
  const [maximized, setMaximized] = useState(false);
  const read = useCallback(() => {
    currentWindow.isMaximized().then(setMaximized, () => undefined);
  }, []);
  useEffect(() => {
    if (!inShell) return undefined;
    read();
    return currentWindow.onResized(read);
  }, [read]);
  if (!inShell) return null;
  const label = maximized ? "Restore" : "Maximize";
  return (
    <fieldset className="button-group window-buttons" aria-label="Window">
      <button
        type="button"
        className="window-button"
        aria-label="Minimize"
        title="Minimize"
        onClick={() => void currentWindow.minimize()}
      >
        <Minus size={15} strokeWidth={1.6} />
      </button>
      <button
        type="button"
        className="window-button"
        aria-label={label}
        title={label}
        onClick={() => void currentWindow.toggleMaximize().then(read, () => undefined)}
      >
        {maximized ? <Copy size={13} strokeWidth={1.6} /> : <Square size={12} strokeWidth={1.6} />}
      </button>
      <button
        type="button"
        className="window-button close"
        aria-label="Close"
        title="Close"
        onClick={() => void currentWindow.close()}
      >
        <X size={16} strokeWidth={1.6} />
      </button>
    </fieldset>
  );
}
