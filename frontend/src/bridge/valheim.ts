import { folderPicker, makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Valheim inspection is available in the desktop application.");
const command = call.command;

export const valheim = {
  discover: command("discover_valheim_installations"),
  inspect: command("inspect_valheim_installation"),
  listPacks: command("list_valheim_packs"),
  importPack: command("import_valheim_pack"),
  installPack: command("install_valheim_pack"),
  installCatalogRelease: command("install_valheim_catalog_release"),
  profileHasBepinex: command("valheim_profile_has_bepinex"),
  prepareProfile: command("prepare_valheim_profile"),
  writeProfileArt: command("write_valheim_profile_art"),
  readProfileArt: command("read_valheim_profile_art"),
  openProfileFolder: command("open_valheim_profile_folder"),
  listProfilePlugins: command("list_valheim_profile_plugins"),
  launchOptions: command("read_valheim_launch_options"),
  launch: command("launch_valheim"),
  sessionStatus: command("valheim_session_status"),
  sessionLog: command("valheim_session_log"),
  sessionResources: command("valheim_session_resources"),
  openSessionWindow: command("open_valheim_session_window"),
  dismissSessionWindow: command("dismiss_valheim_session_window"),
  listConfigs: command("list_valheim_configs"),
  loadConfig: command("load_valheim_config"),
  saveConfig: command("save_valheim_config"),
  restorePackDefaults: command("restore_valheim_pack_defaults"),
  restoreModDefaults: command("restore_valheim_mod_defaults"),
  selectDirectory: folderPicker(call, "Select your Valheim installation"),
  selectPackDirectory: folderPicker(call, "Select a local Valheim pack folder"),
};
