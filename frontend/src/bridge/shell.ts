// The desktop shell's script interface. Inside the shell (and the test host) an injected script
// defines window.__TALLOWBOX__ before any page script runs; in an ordinary browser it is absent.

export interface ShellBridge {
  readonly inShell: true;
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __TALLOWBOX__?: ShellBridge;
  }
}

function currentBridge(): ShellBridge | undefined {
  const bridge = typeof window === "undefined" ? undefined : window.__TALLOWBOX__;
  return bridge && bridge.inShell === true ? bridge : undefined;
}

/** Read once when the shared chunk is evaluated; every part of the page uses this value. */
export const inShell: boolean = currentBridge() !== undefined;

/** The marker read again, for callers that must look at each call (the link opener). */
export function isInShellNow(): boolean {
  return currentBridge() !== undefined;
}

/**
 * Sends one command. Resolves with its JSON result; rejects with the command's {code, message}
 * when its body fails, or with a plain text when the shell refuses the call.
 */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(new Error("The desktop application is required."));
  return bridge.invoke(command, args);
}
