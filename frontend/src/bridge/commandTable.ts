import { z } from "zod/mini";

// A command table: each command the page sends with its argument shape and, where the page reads
// the answer's fields, the answer's shape. The callers take names, keys and answers from a table,
// and a test compares the joined tables with the one the native side prints. Optional arguments
// travel as null, never left out: the native decoders expect every key. This file holds the
// application's own rows; each game's rows live in its folder (games/<game>/commands.ts).

export interface CommandEntry {
  readonly args: z.ZodMiniObject;
  readonly answer?: z.ZodMiniType;
}

export type CommandTable = Readonly<Record<string, CommandEntry>>;

/** Argument shapes that several tables share. */
export const noArgs = z.object({});
export const profileArgs = z.object({ profileId: z.string() });
export const pathArgs = z.object({ path: z.string() });

/** The application's, the account's and the state file's commands, and the profile delete every game shares. */
export const appCommands = {
  app_info: { args: noArgs },
  open_app_folder: { args: z.object({ folder: z.enum(["data", "logs"]) }) },
  load_state: { args: noArgs, answer: z.nullable(z.string()) },
  save_state: { args: z.object({ json: z.string() }), answer: z.null() },
  load_auth_session: { args: noArgs },
  save_auth_session: { args: z.object({ session: z.unknown() }) },
  clear_auth_session: { args: noArgs },
  start_desktop_auth_login: { args: noArgs },
  take_desktop_auth_login_result: { args: noArgs },
  cancel_desktop_auth_login: { args: noArgs },
  open_external_url: { args: z.object({ url: z.string() }) },
  delete_game_profile: { args: z.object({ gameId: z.string(), profileId: z.string() }) },
} as const satisfies CommandTable;

/** Shell plugin commands the page sends; their arguments belong to the shell, not to a table. */
export const pluginCommands = [
  "plugin:dialog|open",
  "plugin:window|minimize",
  "plugin:window|toggle_maximize",
  "plugin:window|close",
  "plugin:window|is_maximized",
  "plugin:window|start_dragging",
] as const;

export type PluginCommand = (typeof pluginCommands)[number];
export type CommandOf<T extends CommandTable> = keyof T & string;
export type ArgsOf<T extends CommandTable, N extends CommandOf<T>> = z.input<T[N]["args"]>;
export type AnswerOf<T extends CommandTable, N extends CommandOf<T>> = T[N] extends {
  answer: infer S extends z.ZodMiniType;
}
  ? z.output<S>
  : unknown;
