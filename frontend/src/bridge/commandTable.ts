import { z } from "zod";
import { modFolderInstallSchema, modsAppendSchema, modsCfgSchema, sharedInstallStatusSchema } from "./kenshiRecords";
import {
  kenshiSessionStatusSchema,
  sessionLogSchema,
  sessionResourcesSchema,
  sessionStatusSchema,
} from "./sessionRecords";
import {
  configDocumentSchema,
  configFileListSchema,
  packImportSchema,
  packInstallSchema,
  pluginListSchema,
} from "./valheimRecords";

// Every command the page sends: its argument shape and, where the page reads the answer's fields,
// the answer's shape. The wrappers take names and keys from here, and a test compares the names and
// keys with the table the native side prints. Optional arguments travel as null, never left out:
// the native decoders expect every key.

const none = z.object({});
const profile = z.object({ profileId: z.string() });
const path = z.object({ path: z.string() });
const configFile = z.object({ profileId: z.string(), fileName: z.string() });
const configDefaults = z.object({ profileId: z.string(), fileName: z.string(), expectedHash: z.string() });
const modules = z.array(z.string());

interface CommandEntry {
  readonly args: z.ZodObject;
  readonly answer?: z.ZodType;
}

export const commandTable = {
  app_info: { args: none },
  open_app_folder: { args: z.object({ folder: z.enum(["data", "logs"]) }) },
  load_state: { args: none },
  save_state: { args: z.object({ json: z.string() }) },
  load_auth_session: { args: none },
  save_auth_session: { args: z.object({ session: z.unknown() }) },
  clear_auth_session: { args: none },
  start_desktop_auth_login: { args: none },
  take_desktop_auth_login_result: { args: none },
  cancel_desktop_auth_login: { args: none },
  open_external_url: { args: z.object({ url: z.string() }) },
  delete_game_profile: { args: z.object({ gameId: z.string(), profileId: z.string() }) },

  discover_valheim_installations: { args: none },
  inspect_valheim_installation: { args: path },
  read_valheim_launch_options: { args: none },
  list_valheim_packs: { args: none },
  import_valheim_pack: { args: z.object({ sourcePath: z.string(), name: z.string() }), answer: packImportSchema },
  install_valheim_pack: { args: z.object({ packId: z.string(), profileId: z.string() }), answer: packInstallSchema },
  install_valheim_catalog_release: {
    args: z.object({
      profileId: z.string(),
      downloadUrl: z.string(),
      contentSha256: z.string().nullable(),
      sizeBytes: z.number().nullable(),
      packageSlug: z.string().nullable(),
    }),
  },
  valheim_profile_has_bepinex: { args: profile },
  prepare_valheim_profile: { args: profile },
  write_valheim_profile_art: { args: z.object({ profileId: z.string(), pngBytes: z.array(z.number()) }) },
  read_valheim_profile_art: { args: profile },
  open_valheim_profile_folder: { args: profile },
  list_valheim_profile_plugins: { args: profile, answer: pluginListSchema },
  launch_valheim: {
    args: z.object({
      installationPath: z.string(),
      profileId: z.string(),
      packId: z.string().nullable(),
      mode: z.enum(["vanilla", "profile"]),
      profileName: z.string(),
    }),
  },
  valheim_session_status: { args: none, answer: sessionStatusSchema },
  valheim_session_log: { args: none, answer: sessionLogSchema },
  valheim_session_resources: { args: none, answer: sessionResourcesSchema },
  open_valheim_session_window: { args: z.object({ profileName: z.string() }) },
  dismiss_valheim_session_window: { args: none },
  list_valheim_configs: { args: profile, answer: configFileListSchema },
  load_valheim_config: { args: configFile, answer: configDocumentSchema },
  save_valheim_config: { args: z.object({ profileId: z.string(), request: z.record(z.string(), z.unknown()) }) },
  restore_valheim_pack_defaults: { args: configDefaults },
  restore_valheim_mod_defaults: { args: configDefaults },

  discover_kenshi_installations: { args: none },
  inspect_kenshi_installation: { args: path },
  capture_kenshi_snapshot: { args: path },
  list_kenshi_snapshots: { args: none },
  load_kenshi_snapshot: { args: z.object({ id: z.string() }) },
  list_re_kenshi_releases: { args: none },
  refresh_re_kenshi_releases: { args: none },
  cache_re_kenshi_release: { args: z.object({ version: z.string() }) },
  open_re_kenshi_installer: { args: z.object({ version: z.string(), installationPath: z.string() }) },
  list_test_lab_scenarios: { args: none },
  run_kenshi_test_lab_scenario: { args: z.object({ scenarioId: z.string() }) },
  launch_kenshi: {
    args: z.object({
      installationPath: z.string(),
      profileId: z.string(),
      profileName: z.string(),
      enableReKenshi: z.boolean(),
    }),
  },
  kenshi_session_status: { args: none, answer: kenshiSessionStatusSchema },
  read_kenshi_shared_install_status: {
    args: z.object({ installationPath: z.string(), profileId: z.string() }),
    answer: sharedInstallStatusSchema,
  },
  read_kenshi_profile_mods_cfg: { args: profile, answer: modsCfgSchema },
  sync_kenshi_profile_mods_cfg: { args: z.object({ profileId: z.string(), installationPath: z.string() }) },
  install_kenshi_mod_folder: {
    args: z.object({ profileId: z.string(), installationPath: z.string(), sourceFolder: z.string() }),
    answer: modFolderInstallSchema,
  },
  apply_kenshi_pack_folder: {
    args: z.object({ profileId: z.string(), installationPath: z.string(), packFolder: z.string() }),
  },
  append_kenshi_profile_mods: {
    args: z.object({ profileId: z.string(), installationPath: z.string(), modules }),
    answer: modsAppendSchema,
  },
  set_kenshi_profile_load_order: { args: z.object({ profileId: z.string(), modules }), answer: modsCfgSchema },
} as const satisfies Record<string, CommandEntry>;

/** Shell plugin commands the page sends; their arguments belong to the shell, not to this table. */
export const pluginCommands = [
  "plugin:dialog|open",
  "plugin:window|minimize",
  "plugin:window|toggle_maximize",
  "plugin:window|close",
  "plugin:window|is_maximized",
  "plugin:window|start_dragging",
] as const;

type Table = typeof commandTable;
export type CommandName = keyof Table;
export type PluginCommand = (typeof pluginCommands)[number];
export type CommandArgs<N extends CommandName> = z.input<Table[N]["args"]>;
export type CommandAnswer<N extends CommandName> = Table[N] extends { answer: infer S extends z.ZodType }
  ? z.output<S>
  : unknown;

/** The answer checked against the command's shape, where the table has one. */
export function answerSchema(command: CommandName): z.ZodType | undefined {
  const entry: CommandEntry = commandTable[command];
  return entry.answer;
}
