#pragma once
// Describes one folder that may hold Valheim: markers and verdict, store, versions, executables
// and data folders, plugins, configuration files, runtime components and findings. Only reads.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/discovery/valheim_records.h"

namespace tallowbox {

// Fails only when the folder cannot be resolved or is not a folder, or when an existing plugin or
// configuration folder cannot be listed; everything else becomes part of the description.
// `profiles_folder` holds the Valheim profile workspaces, which may carry ready BepInEx runtimes.
Result<ValheimInstallationInspection> inspect_valheim_folder(const std::filesystem::path& path,
                                                             InstallationSource source,
                                                             std::string_view discovery_method,
                                                             const std::filesystem::path& profiles_folder);

// "valheim-" and the FNV-1a-64 of the lower-cased display path, in 16 hex digits.
std::string valheim_installation_id(const std::filesystem::path& canonical_folder);

}  // namespace tallowbox
