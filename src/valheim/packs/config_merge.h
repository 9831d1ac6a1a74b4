#pragma once
// The three-way merge of a pack's configuration files into a profile: the pack's new copy, the
// profile's copy and the baseline (the pack's copy as of the last install) decide per file
// whether the profile takes the pack's version.

#include <filesystem>
#include <vector>

#include "core/result.h"
#include "valheim/packs/pack_records.h"

namespace tallowbox::valheim {

inline constexpr const char* kPackUpdateConflictMessage =
    "This profile changed the file and the pack also changed it. Tallowbox kept the profile copy.";

// The profile and baseline folders exist before a merge: the merge creates no folder.
struct ConfigMergeFolders {
    std::filesystem::path pack;      // the pack's config folder
    std::filesystem::path profile;   // the workspace's BepInEx/config
    std::filesystem::path baseline;  // the workspace's pack-baseline/config
};

// Merges one file by name; answers a conflict when both sides changed it differently.
Result<std::optional<PackConfigConflict>> merge_config_file(const ConfigMergeFolders& folders,
                                                            const std::filesystem::path& name);

// Merges every regular file directly in the pack's config folder, in listing order.
Result<std::vector<PackConfigConflict>> merge_pack_configs(const ConfigMergeFolders& folders);

}  // namespace tallowbox::valheim
