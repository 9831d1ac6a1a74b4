import { folderPicker, makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Kenshi inspection is available in the desktop application.");

export const kenshi = {
  discover: () => call<unknown>("discover_kenshi_installations"),
  inspect: (path: string) => call<unknown>("inspect_kenshi_installation", { path }),
  captureSnapshot: (path: string) => call<unknown>("capture_kenshi_snapshot", { path }),
  listSnapshots: () => call<unknown>("list_kenshi_snapshots"),
  loadSnapshot: (id: string) => call<unknown>("load_kenshi_snapshot", { id }),
  listReKenshiReleases: () => call<unknown>("list_re_kenshi_releases"),
  refreshReKenshiReleases: () => call<unknown>("refresh_re_kenshi_releases"),
  storePublishedReKenshiCatalog: (catalog: unknown) => call<unknown>("store_published_re_kenshi_catalog", { catalog }),
  cacheReKenshiRelease: (version: string) => call<unknown>("cache_re_kenshi_release", { version }),
  openReKenshiInstaller: (version: string, installationPath: string) =>
    call<unknown>("open_re_kenshi_installer", { version, installationPath }),
  listTestLabScenarios: () => call<unknown>("list_test_lab_scenarios"),
  runTestLabScenario: (scenarioId: string) => call<unknown>("run_kenshi_test_lab_scenario", { scenarioId }),
  launch: (installationPath: string, profileId: string, profileName: string, enableReKenshi: boolean) =>
    call<unknown>("launch_kenshi", { installationPath, profileId, profileName, enableReKenshi }),
  sessionStatus: () => call<unknown>("kenshi_session_status"),
  readSharedInstallStatus: (installationPath: string, profileId: string) =>
    call<unknown>("read_kenshi_shared_install_status", { installationPath, profileId }),
  readProfileModsCfg: (profileId: string) => call<unknown>("read_kenshi_profile_mods_cfg", { profileId }),
  syncProfileModsCfg: (profileId: string, installationPath: string) =>
    call<unknown>("sync_kenshi_profile_mods_cfg", { profileId, installationPath }),
  installModFolder: (profileId: string, installationPath: string, sourceFolder: string) =>
    call<unknown>("install_kenshi_mod_folder", { profileId, installationPath, sourceFolder }),
  applyPackFolder: (profileId: string, installationPath: string, packFolder: string) =>
    call<unknown>("apply_kenshi_pack_folder", { profileId, installationPath, packFolder }),
  appendProfileMods: (profileId: string, installationPath: string, modules: string[]) =>
    call<unknown>("append_kenshi_profile_mods", { profileId, installationPath, modules }),
  setProfileLoadOrder: (profileId: string, modules: string[]) =>
    call<unknown>("set_kenshi_profile_load_order", { profileId, modules }),
  selectDirectory: (title = "Select your Kenshi installation") => folderPicker(call, title)(),
  selectModFolder: folderPicker(call, "Select a Kenshi mod folder (contains a .mod file)"),
  selectPackFolder: folderPicker(call, "Select a Kenshi pack folder (mod subfolders, optional mods.cfg or loadorder.txt)"),
};
