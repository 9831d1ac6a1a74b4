#pragma once
// Installing a library pack into a profile: its runtime over the workspace's, its plugins in
// place of the workspace's, its configuration merged three ways against the profile's pack
// baseline, and its picture. Into a workspace that exists, as one change of only what the pack
// brings (valheim/profiles/profile_change.h): each runtime file, the plugins folder whole, each
// configuration and baseline file that changes, the picture; what it replaces goes before the call
// returns or after it, as `old` says. A new workspace is built apart and takes its name whole. A
// kill ends either wholly before or after at the next start; an ok answer survives a power cut.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/replace_folder.h"
#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

struct ValheimPackInstallResult {
    std::string profile_id;  // as received
    std::string pack_id;     // as received
    std::string workspace_path;
    std::uint64_t plugin_count = 0;         // from the manifest
    std::vector<std::string> config_files;  // from the manifest
    std::vector<PackConfigConflict> conflicts;
};

constexpr auto json_record(json::Is<ValheimPackInstallResult>) {
    using R = ValheimPackInstallResult;
    return json::record<R>("ValheimPackInstallResult", json::UnknownKeys::Ignore,
                           json::field("profileId", &R::profile_id), json::field("packId", &R::pack_id),
                           json::field("workspacePath", &R::workspace_path),
                           json::field("pluginCount", &R::plugin_count), json::field("configFiles", &R::config_files),
                           json::field("conflicts", &R::conflicts));
}

Result<ValheimPackInstallResult> install_pack_into_profile(const std::filesystem::path& library,
                                                           const std::filesystem::path& profiles_dir,
                                                           std::string_view pack_id, std::string_view profile_id,
                                                           OldFolder old = OldFolder::kRemoveNow);

}  // namespace tallowbox::valheim
