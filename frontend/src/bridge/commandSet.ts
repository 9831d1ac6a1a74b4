import { type CommandResult, normaliseError, type PageError } from "./errors";
import { inShell, invoke } from "./shell";

/**
 * Calls one command of a game command set: outside the shell the set's NATIVE_REQUIRED answer,
 * without calling anything; inside, the result or the normalised rejection.
 */
export function makeCommandCaller(nativeRequiredMessage: string) {
  const nativeRequired: PageError = { code: "NATIVE_REQUIRED", message: nativeRequiredMessage };
  return async function call<T>(command: string, args: Record<string, unknown> = {}): Promise<CommandResult<T>> {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    try {
      return { ok: true, value: (await invoke(command, args)) as T };
    } catch (failure) {
      return { ok: false, error: normaliseError(failure) };
    }
  };
}

/** The native folder picker: the chosen folder, or null when the user cancels. */
export function folderPicker(call: ReturnType<typeof makeCommandCaller>, title: string) {
  return () => call<string | null>("plugin:dialog|open", { options: { directory: true, multiple: false, title } });
}
