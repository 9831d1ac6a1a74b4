import { folderPicker, makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Kenshi inspection is available in the desktop application.");

const command = call.command;

export const kenshi = {
  discover: command("discover_kenshi_installations"),
  inspect: command("inspect_kenshi_installation"),
  captureSnapshot: command("capture_kenshi_snapshot"),
  listSnapshots: command("list_kenshi_snapshots"),
  loadSnapshot: command("load_kenshi_snapshot"),
  listReKenshiReleases: command("list_re_kenshi_releases"),
  refreshReKenshiReleases: command("refresh_re_kenshi_releases"),
  cacheReKenshiRelease: command("cache_re_kenshi_release"),
  openReKenshiInstaller: command("open_re_kenshi_installer"),
  listTestLabScenarios: command("list_test_lab_scenarios"),
  runTestLabScenario: command("run_kenshi_test_lab_scenario"),
  launch: command("launch_kenshi"),
  sessionStatus: command("kenshi_session_status"),
  readSharedInstallStatus: command("read_kenshi_shared_install_status"),
  readProfileModsCfg: command("read_kenshi_profile_mods_cfg"),
  syncProfileModsCfg: command("sync_kenshi_profile_mods_cfg"),
  installModFolder: command("install_kenshi_mod_folder"),
  applyPackFolder: command("apply_kenshi_pack_folder"),
  appendProfileMods: command("append_kenshi_profile_mods"),
  setProfileLoadOrder: command("set_kenshi_profile_load_order"),
  selectDirectory: (title = "Select your Kenshi installation") => folderPicker(call, title)(),
  selectModFolder: folderPicker(call, "Select a Kenshi mod folder (contains a .mod file)"),
  selectPackFolder: folderPicker(
    call,
    "Select a Kenshi pack folder (mod subfolders, optional mods.cfg or loadorder.txt)",
  ),
};
