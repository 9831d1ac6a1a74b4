import {
  answerSchema,
  type CommandAnswer,
  type CommandArgs,
  type CommandName,
  type PluginCommand,
} from "./commandTable";
import { type CommandResult, FALLBACK_ERROR_CODE, normaliseError, type PageError } from "./errors";
import { inShell, invoke } from "./shell";

/** A command's arguments as call parameters: none for a command without arguments. */
export type ArgsParam<N extends CommandName> =
  Record<never, never> extends CommandArgs<N> ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

const unexpectedAnswer: PageError = {
  code: FALLBACK_ERROR_CODE,
  message: "The desktop application answered in an unexpected form.",
};

/**
 * Sends one table command. The answer is checked against the table's shape where it has one (the
 * only place answers are checked): an answer of another shape rejects as LOCAL_STATE.
 */
export async function sendCommand<N extends CommandName>(command: N, ...args: ArgsParam<N>): Promise<CommandAnswer<N>> {
  const answer: unknown = await invoke(command, args[0] ?? {});
  const schema = answerSchema(command);
  if (!schema) return answer as CommandAnswer<N>;
  const parsed = schema.safeParse(answer);
  if (!parsed.success) throw { ...unexpectedAnswer };
  return parsed.data as CommandAnswer<N>;
}

/** Sends one shell plugin command. */
export function sendPluginCommand(command: PluginCommand, args: Record<string, unknown> = {}): Promise<unknown> {
  return invoke(command, args);
}

async function settle<T>(sent: () => Promise<T>): Promise<CommandResult<T>> {
  try {
    return { ok: true, value: await sent() };
  } catch (failure) {
    return { ok: false, error: normaliseError(failure) };
  }
}

/**
 * Calls one command of a game command set: outside the shell the set's NATIVE_REQUIRED answer,
 * without calling anything; inside, the checked answer or the normalised rejection.
 */
export function makeCommandCaller(nativeRequiredMessage: string) {
  const nativeRequired: PageError = { code: "NATIVE_REQUIRED", message: nativeRequiredMessage };
  const call = async <N extends CommandName>(
    command: N,
    ...args: ArgsParam<N>
  ): Promise<CommandResult<CommandAnswer<N>>> => {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    return settle(() => sendCommand(command, ...args));
  };
  const plugin = async <T>(command: PluginCommand, args: Record<string, unknown>): Promise<CommandResult<T>> => {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    return (await settle(() => sendPluginCommand(command, args))) as CommandResult<T>;
  };
  return Object.assign(call, { plugin });
}

/** The native folder picker: the chosen folder, or null when the user cancels. */
export function folderPicker(call: ReturnType<typeof makeCommandCaller>, title: string) {
  return () =>
    call.plugin<string | null>("plugin:dialog|open", { options: { directory: true, multiple: false, title } });
}
