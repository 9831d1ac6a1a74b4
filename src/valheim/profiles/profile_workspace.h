#pragma once
// A Valheim profile's workspace: the folder <profiles>/<id>/ that holds its own BepInEx runtime,
// plugins, configuration, pack baseline, picture and launch logs.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

// The slot of one profile (by its "profileId": ipc::waits_for_each, or ipc::slot_of for a command
// that takes more), which every command that writes its workspace takes, so one writer at a time
// changes it: an install, a save, a delete.
inline constexpr std::string_view kValheimProfileSlot = "valheim_profile_slot";

// The file, relative to a workspace's BepInEx folder, whose presence marks its runtime ready.
inline constexpr std::string_view kBepinexPreloader = "core/BepInEx.Preloader.dll";

// Whether <folder>/BepInEx/core/BepInEx.Preloader.dll is a file (links followed; failures say no).
bool has_bepinex_core(const std::filesystem::path& folder);

inline constexpr ErrorText kPluginsFolderUncreatable{"PROFILE_WRITE",
                                                     "Tallowbox cannot create this profile plugins folder."};
inline constexpr ErrorText kConfigFolderUncreatable{"PROFILE_WRITE",
                                                    "Tallowbox cannot create this profile configuration folder."};

// Validates the id, creates BepInEx/plugins and BepInEx/config of its workspace and returns the
// workspace path.
Result<std::filesystem::path> ensure_profile_bepinex_dirs(const std::filesystem::path& profiles_dir,
                                                          std::string_view profile_id);

// Command bodies.
Result<bool> valheim_profile_has_bepinex(const std::filesystem::path& profiles_dir, const std::string& profile_id);
Result<void> write_valheim_profile_art(const std::filesystem::path& profiles_dir, const std::string& profile_id,
                                       const std::vector<std::uint8_t>& png_bytes);
Result<std::optional<std::vector<std::uint8_t>>> read_valheim_profile_art(const std::filesystem::path& profiles_dir,
                                                                          const std::string& profile_id);
Result<std::vector<PackMod>> list_valheim_profile_plugins(const std::filesystem::path& profiles_dir,
                                                          const std::string& profile_id);

}  // namespace tallowbox::valheim
