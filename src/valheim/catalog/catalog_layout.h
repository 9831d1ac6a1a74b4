#pragma once
// Installing an extracted catalog package into a profile workspace. Packages come in many
// layouts: content at the top or inside one wrapping folder; plugins under BepInEx/plugins, under
// plugins, as bare mod folders or as loose DLLs; configuration under BepInEx/config or config; or
// the BepInEx runtime itself. Unlike pack copies, nothing is filtered.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tallowbox::valheim {

struct PackageInstallOutcome {
    bool already_installed = false;
    std::string kind;                         // "runtime" or "plugins"
    std::vector<std::string> plugin_folders;  // sorted by bytes, no duplicates; empty for "runtime"
};

// Into a workspace that exists, changes only what the package brings (valheim/profiles/
// profile_change.h): each plugin folder it brings, whole; each file of a loose DLL's plugin folder;
// each configuration file; for the runtime, the core whole and each patcher beside the player's. A
// new workspace is built apart and takes its name whole. A failure, a full disk or a kill leaves
// the workspace as it was, and an ok answer survives a power cut.
Result<PackageInstallOutcome> install_extracted_package(const std::filesystem::path& extracted,
                                                        const std::filesystem::path& workspace);

Result<std::filesystem::path> find_package_root(const std::filesystem::path& extracted);
Result<std::filesystem::path> find_package_plugin_source(const std::filesystem::path& root);
std::optional<std::filesystem::path> find_package_config_dir(const std::filesystem::path& root);

// An unfiltered recursive copy onto `destination`, replacing files of the same name. A link to a
// folder already being copied above it is not followed.
Result<void> copy_package_tree(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace tallowbox::valheim
