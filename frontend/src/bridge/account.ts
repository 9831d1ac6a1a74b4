import { sendCommand } from "./commandCaller";
import { inShell } from "./shell";

/**
 * Where the account session lives in the browser preview: local storage, so a preview keeps its
 * account across reloads and tabs as the application keeps it across starts. Inside the shell the
 * session lives only in the native file.
 */
export const PREVIEW_AUTH_KEY = "tallowbox.desktop.auth.v1";

export interface LoginStart {
  listenPort: number;
  state: string;
  callbackUrl: string;
}

function readPreviewSession(): unknown {
  const text = window.localStorage.getItem(PREVIEW_AUTH_KEY);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

// Outside the shell the session lives in browser storage; a sign-in cannot start there.
export const account = {
  loadSession: async (): Promise<unknown> => (inShell ? sendCommand("load_auth_session") : readPreviewSession()),
  saveSession: async (session: unknown): Promise<void> => {
    if (!inShell) window.localStorage.setItem(PREVIEW_AUTH_KEY, JSON.stringify(session));
    else await sendCommand("save_auth_session", { session });
  },
  clearSession: async (): Promise<void> => {
    if (!inShell) window.localStorage.removeItem(PREVIEW_AUTH_KEY);
    else await sendCommand("clear_auth_session");
  },
  startLogin: async (): Promise<LoginStart> => (await sendCommand("start_desktop_auth_login")) as LoginStart,
  takeLoginResult: async (): Promise<unknown> => (inShell ? sendCommand("take_desktop_auth_login_result") : null),
  cancelLogin: async (): Promise<void> => {
    if (inShell) await sendCommand("cancel_desktop_auth_login");
  },
};
