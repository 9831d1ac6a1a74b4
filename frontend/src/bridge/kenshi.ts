import { folderPicker, makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Kenshi inspection is available in the desktop application.");

export const kenshi = {
  discover: () => call("discover_kenshi_installations"),
  inspect: (path: string) => call("inspect_kenshi_installation", { path }),
  captureSnapshot: (path: string) => call("capture_kenshi_snapshot", { path }),
  listSnapshots: () => call("list_kenshi_snapshots"),
  loadSnapshot: (id: string) => call("load_kenshi_snapshot", { id }),
  listReKenshiReleases: () => call("list_re_kenshi_releases"),
  refreshReKenshiReleases: () => call("refresh_re_kenshi_releases"),
  cacheReKenshiRelease: (version: string) => call("cache_re_kenshi_release", { version }),
  openReKenshiInstaller: (version: string, installationPath: string) =>
    call("open_re_kenshi_installer", { version, installationPath }),
  listTestLabScenarios: () => call("list_test_lab_scenarios"),
  runTestLabScenario: (scenarioId: string) => call("run_kenshi_test_lab_scenario", { scenarioId }),
  launch: (installationPath: string, profileId: string, profileName: string, enableReKenshi: boolean) =>
    call("launch_kenshi", { installationPath, profileId, profileName, enableReKenshi }),
  sessionStatus: () => call("kenshi_session_status"),
  readSharedInstallStatus: (installationPath: string, profileId: string) =>
    call("read_kenshi_shared_install_status", { installationPath, profileId }),
  readProfileModsCfg: (profileId: string) => call("read_kenshi_profile_mods_cfg", { profileId }),
  syncProfileModsCfg: (profileId: string, installationPath: string) =>
    call("sync_kenshi_profile_mods_cfg", { profileId, installationPath }),
  installModFolder: (profileId: string, installationPath: string, sourceFolder: string) =>
    call("install_kenshi_mod_folder", { profileId, installationPath, sourceFolder }),
  applyPackFolder: (profileId: string, installationPath: string, packFolder: string) =>
    call("apply_kenshi_pack_folder", { profileId, installationPath, packFolder }),
  appendProfileMods: (profileId: string, installationPath: string, modules: string[]) =>
    call("append_kenshi_profile_mods", { profileId, installationPath, modules }),
  setProfileLoadOrder: (profileId: string, modules: string[]) =>
    call("set_kenshi_profile_load_order", { profileId, modules }),
  selectDirectory: (title = "Select your Kenshi installation") => folderPicker(call, title)(),
  selectModFolder: folderPicker(call, "Select a Kenshi mod folder (contains a .mod file)"),
  selectPackFolder: folderPicker(
    call,
    "Select a Kenshi pack folder (mod subfolders, optional mods.cfg or loadorder.txt)",
  ),
};
