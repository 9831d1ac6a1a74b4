#pragma once
// Installing a release from the public catalog into a Valheim profile: check the request,
// download the package into a private folder of its own beside the profiles (always removed
// afterwards, and by the start-up sweep after a kill), verify its size and digest, extract it and
// install what it holds.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "json/codec.h"

namespace tallowbox::valheim {

inline constexpr std::uint64_t kCatalogPackageLimit = 128ull * 1024 * 1024;

struct CatalogInstallRequest {
    std::string profile_id;
    std::string download_url;
    std::optional<std::string> content_sha256;  // blank: not verified
    std::optional<std::uint64_t> size_bytes;
    std::optional<std::string> package_slug;
};

struct ValheimCatalogInstallResult {
    std::string profile_id;
    bool already_installed = false;
    std::string kind;
    std::vector<std::string> plugin_folders;
    std::string workspace_path;
};

constexpr auto json_record(json::Is<ValheimCatalogInstallResult>) {
    using R = ValheimCatalogInstallResult;
    return json::record<R>(
        "ValheimCatalogInstallResult", json::UnknownKeys::Ignore, json::field("profileId", &R::profile_id),
        json::field("alreadyInstalled", &R::already_installed), json::field("kind", &R::kind),
        json::field("pluginFolders", &R::plugin_folders), json::field("workspacePath", &R::workspace_path));
}

// Whether a catalog slug names the BepInEx runtime package (spaces and "_" read as "-").
bool is_bepinex_package_slug(std::string_view slug);

// The package's private folder is made in `temp_root`.
Result<ValheimCatalogInstallResult> install_catalog_package(const std::filesystem::path& profiles_dir,
                                                            const std::filesystem::path& temp_root,
                                                            const CatalogInstallRequest& request);

// Command body.
Result<ValheimCatalogInstallResult> install_valheim_catalog_release(const std::filesystem::path& profiles_dir,
                                                                    std::string profile_id, std::string download_url,
                                                                    std::optional<std::string> content_sha256,
                                                                    std::optional<std::uint64_t> size_bytes,
                                                                    std::optional<std::string> package_slug);

}  // namespace tallowbox::valheim
