import { sendCommand } from "./commandCaller";
import { inShell } from "./shell";

/** Where the state document lives in the browser preview. */
export const PREVIEW_STATE_KEY = "tallowbox.desktop.preview.v1";

/** The state file's name in the data folder. */
const STATE_FILE_NAME = "state-v1.json";

export interface AppInfo {
  version: string;
  dataDir: string;
  logDir: string;
}

const PREVIEW_APP_INFO: AppInfo = {
  version: "0.1.8",
  dataDir: "Browser preview storage (separate from desktop)",
  logDir: "Native logs available in the desktop application",
};

// These four pass a rejection on unchanged; their callers normalise it.

export async function loadStateText(): Promise<string | null> {
  if (!inShell) return window.localStorage.getItem(PREVIEW_STATE_KEY);
  return (await sendCommand("load_state")) as string | null;
}

export async function saveStateText(json: string): Promise<void> {
  if (!inShell) {
    window.localStorage.setItem(PREVIEW_STATE_KEY, json);
    return;
  }
  await sendCommand("save_state", { json });
}

/** The state file's path inside the shell; the storage key in the preview. */
export async function stateTextLocation(): Promise<string> {
  if (!inShell) return `browser storage “${PREVIEW_STATE_KEY}”`;
  const { dataDir } = await appInfo();
  return `${dataDir}/${STATE_FILE_NAME}`;
}

export async function appInfo(): Promise<AppInfo> {
  if (!inShell) return { ...PREVIEW_APP_INFO };
  return (await sendCommand("app_info")) as AppInfo;
}

/** Only offered inside the shell: the settings page disables its buttons outside it. */
export async function openAppFolder(folder: "data" | "logs"): Promise<void> {
  await sendCommand("open_app_folder", { folder });
}
