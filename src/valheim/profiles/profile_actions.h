#pragma once
// The profile commands that reach beyond the workspace: preparing it with the BepInEx runtime,
// and showing its plugins folder in the system's file browser.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace tallowbox::valheim {

// Creates the plugin and configuration folders and installs the BepInEx runtime unless the
// workspace has one; answers the workspace's display path. Runs on the blocking pool.
Result<std::string> prepare_valheim_profile(const std::filesystem::path& profiles_dir,
                                            const std::filesystem::path& bepinex_cache_dir,
                                            const std::string& profile_id);

Result<void> open_valheim_profile_folder(const std::filesystem::path& profiles_dir, const std::string& profile_id);

}  // namespace tallowbox::valheim
