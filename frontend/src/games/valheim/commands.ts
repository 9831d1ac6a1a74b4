import { z } from "zod";
import { folderPicker, makeCommandCaller } from "../../bridge/commandCaller";
import { type CommandTable, noArgs, pathArgs, profileArgs } from "../../bridge/commandTable";
import { inspectionSchema, parseInspectionList } from "../../state/inspection";
import { sessionResourcesSchema } from "../play/meters";
import { launchOptionsSchema } from "./launchOptions";
import {
  configDocumentSchema,
  configFileListSchema,
  packImportSchema,
  packInstallSchema,
  pluginListSchema,
  sessionLogSchema,
  sessionStatusSchema,
} from "./records";

const configFile = z.object({ profileId: z.string(), fileName: z.string() });
const configDefaults = z.object({ profileId: z.string(), fileName: z.string(), expectedHash: z.string() });
// A picture's bytes are many; the views only need to know they are an array.
const pictureBytes = z.custom<number[]>(Array.isArray).nullable();

/** Valheim's commands: installations, packs, profiles, launches and sessions, configuration. */
export const valheimCommands = {
  discover_valheim_installations: { args: noArgs, answer: z.unknown().transform(parseInspectionList) },
  inspect_valheim_installation: { args: pathArgs, answer: inspectionSchema },
  read_valheim_launch_options: { args: noArgs, answer: launchOptionsSchema },
  list_valheim_packs: { args: noArgs },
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
      packId: z.string().nullable(),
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
  save_valheim_config: { args: z.object({ profileId: z.string(), request: z.record(z.string(), z.unknown()) }) },
  restore_valheim_pack_defaults: { args: configDefaults },
  restore_valheim_mod_defaults: { args: configDefaults },
} as const satisfies CommandTable;

const call = makeCommandCaller(valheimCommands, "Valheim inspection is available in the desktop application.");

export const valheim = {
  ...call.wrappers({
    discover: "discover_valheim_installations",
    inspect: "inspect_valheim_installation",
    listPacks: "list_valheim_packs",
    importPack: "import_valheim_pack",
    installPack: "install_valheim_pack",
    installCatalogRelease: "install_valheim_catalog_release",
    profileHasBepinex: "valheim_profile_has_bepinex",
    prepareProfile: "prepare_valheim_profile",
    writeProfileArt: "write_valheim_profile_art",
    readProfileArt: "read_valheim_profile_art",
    openProfileFolder: "open_valheim_profile_folder",
    listProfilePlugins: "list_valheim_profile_plugins",
    launchOptions: "read_valheim_launch_options",
    launch: "launch_valheim",
    sessionStatus: "valheim_session_status",
    sessionLog: "valheim_session_log",
    sessionResources: "valheim_session_resources",
    openSessionWindow: "open_valheim_session_window",
    dismissSessionWindow: "dismiss_valheim_session_window",
    listConfigs: "list_valheim_configs",
    loadConfig: "load_valheim_config",
    saveConfig: "save_valheim_config",
    restorePackDefaults: "restore_valheim_pack_defaults",
    restoreModDefaults: "restore_valheim_mod_defaults",
  }),
  selectDirectory: folderPicker(call, "Select your Valheim installation"),
  selectPackDirectory: folderPicker(call, "Select a local Valheim pack folder"),
};
