import { z } from "zod/mini";
import { folderPicker, makeCommandCaller } from "../../bridge/commandCaller";
import { type CommandTable, noArgs, pathArgs, profileArgs } from "../../bridge/commandTable";
import { inspectionSchema, parseInspectionList } from "../../state/inspection";
import { sessionResourcesSchema } from "../play/meters";
import { launchOptionsSchema } from "./launchOptions";
import {
  catalogInstallSchema,
  configDocumentSchema,
  configFileListSchema,
  configSaveSchema,
  packImportSchema,
  packInstallSchema,
  pluginListSchema,
  sessionLogSchema,
  sessionStatusSchema,
} from "./records";

const configFile = z.object({ profileId: z.string(), fileName: z.string() });
const configDefaults = z.object({ profileId: z.string(), fileName: z.string(), expectedHash: z.string() });
// A picture's bytes are many; the views only need to know they are an array.
const pictureBytes = z.nullable(z.custom<number[]>(Array.isArray));

/** Valheim's commands: installations, packs, profiles, launches and sessions, configuration. */
export const valheimCommands = {
  discover_valheim_installations: { args: noArgs, answer: z.pipe(z.unknown(), z.transform(parseInspectionList)) },
  inspect_valheim_installation: { args: pathArgs, answer: inspectionSchema },
  read_valheim_launch_options: { args: noArgs, answer: launchOptionsSchema },
  list_valheim_packs: { args: noArgs },
  import_valheim_pack: { args: z.object({ sourcePath: z.string(), name: z.string() }), answer: packImportSchema },
  install_valheim_pack: { args: z.object({ packId: z.string(), profileId: z.string() }), answer: packInstallSchema },
  install_valheim_catalog_release: {
    args: z.object({
      profileId: z.string(),
      downloadUrl: z.string(),
      contentSha256: z.nullable(z.string()),
      sizeBytes: z.nullable(z.number()),
      packageSlug: z.nullable(z.string()),
    }),
    answer: catalogInstallSchema,
  },
  valheim_profile_has_bepinex: { args: profileArgs, answer: z.boolean() },
  prepare_valheim_profile: { args: profileArgs },
  write_valheim_profile_art: { args: z.object({ profileId: z.string(), pngBytes: z.array(z.number()) }) },
  read_valheim_profile_art: { args: profileArgs, answer: pictureBytes },
  open_valheim_profile_folder: { args: profileArgs },
  list_valheim_profile_plugins: { args: profileArgs, answer: pluginListSchema },
  launch_valheim: {
    args: z.object({
      installationPath: z.string(),
      profileId: z.string(),
      packId: z.nullable(z.string()),
      mode: z.enum(["vanilla", "profile"]),
      profileName: z.string(),
    }),
  },
  valheim_session_status: { args: noArgs, answer: sessionStatusSchema },
  valheim_session_log: { args: noArgs, answer: sessionLogSchema },
  valheim_session_resources: { args: noArgs, answer: sessionResourcesSchema },
  open_valheim_session_window: { args: z.object({ profileName: z.string() }) },
  dismiss_valheim_session_window: { args: noArgs },
  list_valheim_configs: { args: profileArgs, answer: configFileListSchema },
  load_valheim_config: { args: configFile, answer: configDocumentSchema },
  save_valheim_config: {
    args: z.object({ profileId: z.string(), request: z.record(z.string(), z.unknown()) }),
    answer: configSaveSchema,
  },
  restore_valheim_pack_defaults: { args: configDefaults, answer: configSaveSchema },
  restore_valheim_mod_defaults: { args: configDefaults, answer: configSaveSchema },
} as const satisfies CommandTable;

const call = makeCommandCaller(valheimCommands, "Valheim inspection is available in the desktop application.");

// The views import these as a namespace (`import * as valheim from "./commands"`): each call is an export
// of its own, so that knip names one that nothing calls.
export const discover = call.wrapper("discover_valheim_installations");
export const inspect = call.wrapper("inspect_valheim_installation");
export const importPack = call.wrapper("import_valheim_pack");
export const installPack = call.wrapper("install_valheim_pack");
export const installCatalogRelease = call.wrapper("install_valheim_catalog_release");
export const profileHasBepinex = call.wrapper("valheim_profile_has_bepinex");
export const prepareProfile = call.wrapper("prepare_valheim_profile");
export const writeProfileArt = call.wrapper("write_valheim_profile_art");
export const readProfileArt = call.wrapper("read_valheim_profile_art");
export const openProfileFolder = call.wrapper("open_valheim_profile_folder");
export const listProfilePlugins = call.wrapper("list_valheim_profile_plugins");
export const launchOptions = call.wrapper("read_valheim_launch_options");
export const launch = call.wrapper("launch_valheim");
export const sessionStatus = call.wrapper("valheim_session_status");
export const sessionLog = call.wrapper("valheim_session_log");
export const sessionResources = call.wrapper("valheim_session_resources");
export const openSessionWindow = call.wrapper("open_valheim_session_window");
export const listConfigs = call.wrapper("list_valheim_configs");
export const loadConfig = call.wrapper("load_valheim_config");
export const saveConfig = call.wrapper("save_valheim_config");
export const restorePackDefaults = call.wrapper("restore_valheim_pack_defaults");
export const restoreModDefaults = call.wrapper("restore_valheim_mod_defaults");
export const selectDirectory = folderPicker(call, "Select your Valheim installation");
export const selectPackDirectory = folderPicker(call, "Select a local Valheim pack folder");
