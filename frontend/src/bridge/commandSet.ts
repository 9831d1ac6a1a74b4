import {
  answerSchema,
  type CommandAnswer,
  type CommandArgs,
  type CommandName,
  type PluginCommand,
} from "./commandTable";
import { type CommandResult, normaliseError, type PageError } from "./errors";
import { typedResult } from "./sessionRecords";
import { inShell, invoke } from "./shell";

/** A command's arguments as call parameters: none for a command without arguments. */
export type ArgsParam<N extends CommandName> =
  Record<never, never> extends CommandArgs<N> ? [args?: CommandArgs<N>] : [args: CommandArgs<N>];

/** Sends one table command; the answer is checked against the table's shape where it has one. */
export async function sendCommand<N extends CommandName>(command: N, ...args: ArgsParam<N>): Promise<unknown> {
  return invoke(command, args[0] ?? {});
}

/** Sends one shell plugin command. */
export function sendPluginCommand(command: PluginCommand, args: Record<string, unknown> = {}): Promise<unknown> {
  return invoke(command, args);
}

async function settle(sent: () => Promise<unknown>): Promise<CommandResult<unknown>> {
  try {
    return { ok: true, value: await sent() };
  } catch (failure) {
    return { ok: false, error: normaliseError(failure) };
  }
}

/**
 * Calls one command of a game command set: outside the shell the set's NATIVE_REQUIRED answer,
 * without calling anything; inside, the result (checked against the table's answer shape where it
 * has one) or the normalised rejection. `T` names the answer of a command whose shape the table
 * leaves open.
 */
export function makeCommandCaller(nativeRequiredMessage: string) {
  const nativeRequired: PageError = { code: "NATIVE_REQUIRED", message: nativeRequiredMessage };
  const call = async <N extends CommandName, T = CommandAnswer<N>>(
    command: N,
    ...args: ArgsParam<N>
  ): Promise<CommandResult<T>> => {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    const result = await settle(() => sendCommand(command, ...args));
    const schema = answerSchema(command);
    return (schema ? typedResult(result, schema) : result) as CommandResult<T>;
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
