import { folderPicker, makeCommandCaller } from "./commandSet";
import type { CommandArgs } from "./commandTable";

const call = makeCommandCaller("Valheim inspection is available in the desktop application.");

export type LaunchMode = CommandArgs<"launch_valheim">["mode"];

export interface CatalogReleaseOptions {
  contentSha256?: string | null;
  sizeBytes?: number | null;
  packageSlug?: string | null;
}

/** Save request of the configuration editor: a structured change list or a whole text. */
export type ConfigSaveRequest = CommandArgs<"save_valheim_config">["request"];

export const valheim = {
  discover: () => call("discover_valheim_installations"),
  inspect: (path: string) => call("inspect_valheim_installation", { path }),
  listPacks: () => call("list_valheim_packs"),
  importPack: (sourcePath: string, name: string) => call("import_valheim_pack", { sourcePath, name }),
  installPack: (packId: string, profileId: string) => call("install_valheim_pack", { packId, profileId }),
  installCatalogRelease: (profileId: string, downloadUrl: string, options: CatalogReleaseOptions = {}) =>
    call("install_valheim_catalog_release", {
      profileId,
      downloadUrl,
      contentSha256: options.contentSha256 ?? null,
      sizeBytes: options.sizeBytes ?? null,
      packageSlug: options.packageSlug ?? null,
    }),
  profileHasBepinex: (profileId: string) => call("valheim_profile_has_bepinex", { profileId }),
  prepareProfile: (profileId: string) => call("prepare_valheim_profile", { profileId }),
  writeProfileArt: (profileId: string, pngBytes: number[]) =>
    call("write_valheim_profile_art", { profileId, pngBytes }),
  readProfileArt: (profileId: string) => call("read_valheim_profile_art", { profileId }),
  openProfileFolder: (profileId: string) => call("open_valheim_profile_folder", { profileId }),
  listProfilePlugins: (profileId: string) => call("list_valheim_profile_plugins", { profileId }),
  launchOptions: () => call("read_valheim_launch_options"),
  launch: (installationPath: string, profileId: string, packId: string | null, mode: LaunchMode, profileName: string) =>
    call("launch_valheim", { installationPath, profileId, packId: packId ?? null, mode, profileName }),
  sessionStatus: () => call("valheim_session_status"),
  sessionLog: () => call("valheim_session_log"),
  sessionResources: () => call("valheim_session_resources"),
  openSessionWindow: (profileName: string) => call("open_valheim_session_window", { profileName }),
  dismissSessionWindow: () => call("dismiss_valheim_session_window"),
  listConfigs: (profileId: string) => call("list_valheim_configs", { profileId }),
  loadConfig: (profileId: string, fileName: string) => call("load_valheim_config", { profileId, fileName }),
  saveConfig: (profileId: string, request: ConfigSaveRequest) => call("save_valheim_config", { profileId, request }),
  restorePackDefaults: (profileId: string, fileName: string, expectedHash: string) =>
    call("restore_valheim_pack_defaults", { profileId, fileName, expectedHash }),
  restoreModDefaults: (profileId: string, fileName: string, expectedHash: string) =>
    call("restore_valheim_mod_defaults", { profileId, fileName, expectedHash }),
  selectDirectory: folderPicker(call, "Select your Valheim installation"),
  selectPackDirectory: folderPicker(call, "Select a local Valheim pack folder"),
};
