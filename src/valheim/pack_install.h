#pragma once
// Installing a library pack into a profile: its runtime over the workspace's, its plugins in
// place of the workspace's, its configuration merged three ways against the profile's pack
// baseline, and its picture.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/storage.h"
#include "valheim/pack_records.h"

namespace tallowbox::valheim {

struct ValheimPackInstallResult {
    std::string profile_id;  // as received
    std::string pack_id;     // as received
    std::string workspace_path;
    std::uint64_t plugin_count = 0;         // from the manifest
    std::vector<std::string> config_files;  // from the manifest
    std::vector<PackConfigConflict> conflicts;
};

std::string to_compact_json(const ValheimPackInstallResult& result);

Result<ValheimPackInstallResult> install_pack_into_profile(const std::filesystem::path& library,
                                                           const std::filesystem::path& profiles_dir,
                                                           std::string_view pack_id, std::string_view profile_id);

// Command body.
Result<ValheimPackInstallResult> install_valheim_pack(AppStorage& storage, std::string pack_id, std::string profile_id);

}  // namespace tallowbox::valheim
