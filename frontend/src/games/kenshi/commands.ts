import { z } from "zod/mini";
import { folderPicker, makeCommandCaller } from "../../bridge/commandCaller";
import { type CommandTable, noArgs, pathArgs, profileArgs } from "../../bridge/commandTable";
import { inspectionSchema, parseInspectionList } from "../../state/inspection";
import {
  kenshiSessionStatusSchema,
  modFolderInstallSchema,
  modsAppendSchema,
  modsCfgSchema,
  sharedInstallStatusSchema,
} from "./records";

const modules = z.array(z.string());

/** Kenshi's commands: installations and snapshots, RE_Kenshi, launches and sessions, profile load orders and mods. */
export const kenshiCommands = {
  discover_kenshi_installations: { args: noArgs, answer: z.pipe(z.unknown(), z.transform(parseInspectionList)) },
  inspect_kenshi_installation: { args: pathArgs, answer: inspectionSchema },
  capture_kenshi_snapshot: { args: pathArgs },
  list_kenshi_snapshots: { args: noArgs },
  load_kenshi_snapshot: { args: z.object({ id: z.string() }) },
  list_re_kenshi_releases: { args: noArgs },
  refresh_re_kenshi_releases: { args: noArgs },
  cache_re_kenshi_release: { args: z.object({ version: z.string() }) },
  open_re_kenshi_installer: { args: z.object({ version: z.string(), installationPath: z.string() }) },
  list_test_lab_scenarios: { args: noArgs },
  run_kenshi_test_lab_scenario: { args: z.object({ scenarioId: z.string() }) },
  launch_kenshi: {
    args: z.object({
      installationPath: z.string(),
      profileId: z.string(),
      profileName: z.string(),
      enableReKenshi: z.boolean(),
    }),
  },
  kenshi_session_status: { args: noArgs, answer: kenshiSessionStatusSchema },
  read_kenshi_shared_install_status: {
    args: z.object({ installationPath: z.string(), profileId: z.string() }),
    answer: sharedInstallStatusSchema,
  },
  read_kenshi_profile_mods_cfg: { args: profileArgs, answer: modsCfgSchema },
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
} as const satisfies CommandTable;

const call = makeCommandCaller(kenshiCommands, "Kenshi inspection is available in the desktop application.");

// The views import these as a namespace (`import * as kenshi from "./commands"`): each call is an export
// of its own, so that knip names one that nothing calls.
export const discover = call.wrapper("discover_kenshi_installations");
export const inspect = call.wrapper("inspect_kenshi_installation");
export const listReKenshiReleases = call.wrapper("list_re_kenshi_releases");
export const refreshReKenshiReleases = call.wrapper("refresh_re_kenshi_releases");
export const cacheReKenshiRelease = call.wrapper("cache_re_kenshi_release");
export const openReKenshiInstaller = call.wrapper("open_re_kenshi_installer");
export const launch = call.wrapper("launch_kenshi");
export const sessionStatus = call.wrapper("kenshi_session_status");
export const readSharedInstallStatus = call.wrapper("read_kenshi_shared_install_status");
export const readProfileModsCfg = call.wrapper("read_kenshi_profile_mods_cfg");
export const installModFolder = call.wrapper("install_kenshi_mod_folder");
export const applyPackFolder = call.wrapper("apply_kenshi_pack_folder");
export const appendProfileMods = call.wrapper("append_kenshi_profile_mods");
export const setProfileLoadOrder = call.wrapper("set_kenshi_profile_load_order");
export const selectDirectory = (title = "Select your Kenshi installation") => folderPicker(call, title)();
export const selectModFolder = folderPicker(call, "Select a Kenshi mod folder (contains a .mod file)");
export const selectPackFolder = folderPicker(
  call,
  "Select a Kenshi pack folder (mod subfolders, optional mods.cfg or loadorder.txt)",
);
