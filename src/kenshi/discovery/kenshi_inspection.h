#pragma once
// One Kenshi folder turned into a complete inspection: markers and verdict, store, version
// evidence, executables and data folders, load order, installed mods, runtime components and the
// warnings the user should see. Reads only; keeps nothing between calls.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "kenshi/discovery/kenshi_records.h"
#include "kenshi/discovery/kenshi_runtime.h"

namespace tallowbox {

// Fails only when the folder cannot be resolved or is not a folder, when the load-order file is
// too large or unreadable, or when a mods root cannot be listed. A given source steam or gog is
// kept; manual and unknown are replaced by the store the folder shows.
// The answer when the page gives no folder to inspect.
inline constexpr ErrorText kNoKenshiFolderChosen{"INVALID_INSTALLATION", "Choose a Kenshi installation folder."};

Result<KenshiInstallationInspection> inspect_kenshi_folder(
    const std::filesystem::path& path, InstallationSource source, std::string discovery_method,
    std::string_view expected_re_kenshi_dll_sha256 = kReKenshi035DllSha256);

// "kenshi-" and the FNV-1a 64 of the lower-cased display path of the canonical folder.
std::string kenshi_installation_id(const std::filesystem::path& canonical_folder);

}  // namespace tallowbox
