import { folderPicker, makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Valheim inspection is available in the desktop application.");

export type LaunchMode = "vanilla" | "profile";

export interface CatalogReleaseOptions {
  contentSha256?: string | null;
  sizeBytes?: number | null;
  packageSlug?: string | null;
}

/** Save request of the configuration editor: a structured change list or a whole text. */
export type ConfigSaveRequest = Record<string, unknown>;

// Optional arguments travel as null, never left out: the native decoders expect every key.
export const valheim = {
  discover: () => call<unknown>("discover_valheim_installations"),
  inspect: (path: string) => call<unknown>("inspect_valheim_installation", { path }),
  listPacks: () => call<unknown>("list_valheim_packs"),
  importPack: (sourcePath: string, name: string) => call<unknown>("import_valheim_pack", { sourcePath, name }),
  installPack: (packId: string, profileId: string) => call<unknown>("install_valheim_pack", { packId, profileId }),
  installCatalogRelease: (profileId: string, downloadUrl: string, options: CatalogReleaseOptions = {}) =>
    call<unknown>("install_valheim_catalog_release", {
      profileId,
      downloadUrl,
      contentSha256: options.contentSha256 ?? null,
      sizeBytes: options.sizeBytes ?? null,
      packageSlug: options.packageSlug ?? null,
    }),
  profileHasBepinex: (profileId: string) => call<boolean>("valheim_profile_has_bepinex", { profileId }),
  prepareProfile: (profileId: string) => call<unknown>("prepare_valheim_profile", { profileId }),
  writeProfileArt: (profileId: string, pngBytes: number[]) =>
    call<unknown>("write_valheim_profile_art", { profileId, pngBytes }),
  readProfileArt: (profileId: string) => call<number[] | null>("read_valheim_profile_art", { profileId }),
  openProfileFolder: (profileId: string) => call<unknown>("open_valheim_profile_folder", { profileId }),
  listProfilePlugins: (profileId: string) => call<unknown>("list_valheim_profile_plugins", { profileId }),
  launchOptions: () => call<unknown>("read_valheim_launch_options"),
  launch: (installationPath: string, profileId: string, packId: string | null, mode: LaunchMode, profileName: string) =>
    call<unknown>("launch_valheim", { installationPath, profileId, packId: packId ?? null, mode, profileName }),
  sessionStatus: () => call<unknown>("valheim_session_status"),
  sessionLog: () => call<unknown>("valheim_session_log"),
  sessionResources: () => call<unknown>("valheim_session_resources"),
  openSessionWindow: (profileName: string) => call<unknown>("open_valheim_session_window", { profileName }),
  dismissSessionWindow: () => call<unknown>("dismiss_valheim_session_window"),
  listConfigs: (profileId: string) => call<unknown>("list_valheim_configs", { profileId }),
  loadConfig: (profileId: string, fileName: string) => call<unknown>("load_valheim_config", { profileId, fileName }),
  saveConfig: (profileId: string, request: ConfigSaveRequest) =>
    call<unknown>("save_valheim_config", { profileId, request }),
  restorePackDefaults: (profileId: string, fileName: string, expectedHash: string) =>
    call<unknown>("restore_valheim_pack_defaults", { profileId, fileName, expectedHash }),
  restoreModDefaults: (profileId: string, fileName: string, expectedHash: string) =>
    call<unknown>("restore_valheim_mod_defaults", { profileId, fileName, expectedHash }),
  selectDirectory: folderPicker(call, "Select your Valheim installation"),
  selectPackDirectory: folderPicker(call, "Select a local Valheim pack folder"),
};
