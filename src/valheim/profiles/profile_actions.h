#pragma once
// The profile commands that reach beyond the workspace: preparing it with the BepInEx runtime,
// and showing its plugins folder in the system's file browser.

#include <filesystem>
#include <string>

#include "core/result.h"
#include "valheim/bepinex/bepinex_fetches.h"

namespace tallowbox::valheim {

// Creates the plugin and configuration folders and installs the BepInEx runtime unless the
// workspace has one; answers the workspace's display path. Runs on the blocking pool. With
// `fetches`, a preparation that waited for the cache while a fetch was under way takes that
// fetch's outcome.
Result<std::string> prepare_valheim_profile(const std::filesystem::path& profiles_dir,
                                            const std::filesystem::path& bepinex_cache_dir,
                                            const std::string& profile_id, BepinexFetches* fetches = nullptr);

Result<void> open_valheim_profile_folder(const std::filesystem::path& profiles_dir, const std::string& profile_id);

}  // namespace tallowbox::valheim
