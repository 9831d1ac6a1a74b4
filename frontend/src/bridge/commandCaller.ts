import type { AnswerOf, ArgsOf, appCommands, CommandOf, CommandTable, PluginCommand } from "./commandTable";
import { type CommandResult, normaliseError, type PageError } from "./errors";
import { inShell, invoke } from "./shell";

/** A command's arguments as call parameters: none for a command without arguments. */
export type ArgsParam<T extends CommandTable, N extends CommandOf<T>> =
  Record<never, never> extends ArgsOf<T, N> ? [args?: ArgsOf<T, N>] : [args: ArgsOf<T, N>];

type AppCommands = typeof appCommands;

/** Sends one of the application's own commands; the answer as it came, a rejection thrown. */
export function sendCommand<N extends CommandOf<AppCommands>>(
  command: N,
  ...args: ArgsParam<AppCommands, N>
): Promise<unknown> {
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

const unexpectedAnswer: PageError = {
  code: "LOCAL_STATE",
  message: "The desktop application answered in an unexpected form.",
};

/** The answer read with its table shape, the one place answers are checked; an answer that does not fit is LOCAL_STATE. */
function checkedAnswer(result: CommandResult<unknown>, entry: CommandTable[string]): CommandResult<unknown> {
  if (!result.ok || !entry.answer) return result;
  const parsed = entry.answer.safeParse(result.value);
  return parsed.success ? { ok: true, value: parsed.data } : { ok: false, error: { ...unexpectedAnswer } };
}

/**
 * Calls the commands of one table: outside the shell its NATIVE_REQUIRED answer, without calling
 * anything; inside, the answer (read with the table's answer shape where it has one) or the
 * normalised rejection. `wrapper` makes the call of one command that a game's views use: each is
 * exported on its own, so that knip names one that nothing calls.
 */
export function makeCommandCaller<T extends CommandTable>(table: T, nativeRequiredMessage: string) {
  const nativeRequired: PageError = { code: "NATIVE_REQUIRED", message: nativeRequiredMessage };
  const call = async <N extends CommandOf<T>>(
    command: N,
    ...args: ArgsParam<T, N>
  ): Promise<CommandResult<AnswerOf<T, N>>> => {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    const result = await settle(() => invoke(command, args[0] ?? {}));
    return checkedAnswer(result, table[command] as CommandTable[string]) as CommandResult<AnswerOf<T, N>>;
  };
  const plugin = async <R>(command: PluginCommand, args: Record<string, unknown>): Promise<CommandResult<R>> => {
    if (!inShell) return { ok: false, error: { ...nativeRequired } };
    return (await settle(() => sendPluginCommand(command, args))) as CommandResult<R>;
  };
  const wrapper =
    <N extends CommandOf<T>>(command: N) =>
    (...args: ArgsParam<T, N>) =>
      call(command, ...args);
  return Object.assign(call, { plugin, wrapper });
}

/** The native folder picker: the chosen folder, or null when the user cancels. */
export function folderPicker(call: { plugin: ReturnType<typeof makeCommandCaller>["plugin"] }, title: string) {
  return () =>
    call.plugin<string | null>("plugin:dialog|open", { options: { directory: true, multiple: false, title } });
}
