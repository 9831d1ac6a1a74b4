// The bridge to the native side, shared by both pages.
//
// Inside the desktop shell an injected script defines window.__TALLOWBOX__ before any page script
// runs; its invoke(name, args) resolves with the command's JSON result, rejects with the
// {code, message} object when the command fails, and with a plain text when the shell refuses the
// call. In an ordinary browser the marker is absent.

const bridge = window.__TALLOWBOX__;

export const inShell = Boolean(bridge && bridge.inShell === true);

export function isInShell() {
  const current = window.__TALLOWBOX__;
  return Boolean(current && current.inShell === true);
}

export function invoke(command, args = {}) {
  if (!inShell) return Promise.reject("The desktop application is required.");
  return bridge.invoke(command, args);
}

// Any failure as {code, message}; a failure without its own code becomes LOCAL_STATE.
export function normaliseError(failure) {
  if (failure && typeof failure === "object" && typeof failure.code === "string" && typeof failure.message === "string") {
    return { code: failure.code, message: failure.message };
  }
  const message = failure instanceof Error ? failure.message : String(failure);
  return { code: "LOCAL_STATE", message };
}

export const loadState = () => invoke("load_state");
export const saveState = (json) => invoke("save_state", { json });
export const appInfo = () => invoke("app_info");
export const openAppFolder = (folder) => invoke("open_app_folder", { folder });

// The native folder picker: the chosen folder's path, or null when the user cancels.
export const pickFolder = (title) => invoke("plugin:dialog|open", { options: { directory: true, multiple: false, title } });

export const currentWindow = {
  minimize: () => invoke("plugin:window|minimize"),
  toggleMaximize: () => invoke("plugin:window|toggle_maximize"),
  internalToggleMaximize: () => invoke("plugin:window|internal_toggle_maximize"),
  close: () => invoke("plugin:window|close"),
  isMaximized: () => invoke("plugin:window|is_maximized"),
  startDragging: () => invoke("plugin:window|start_dragging"),
  setTitle: (value) => invoke("plugin:window|set_title", { value }),
  onResized(listener) {
    window.addEventListener("resize", listener);
    return () => window.removeEventListener("resize", listener);
  },
};
