#include "valheim/packs/config_merge.h"

#include "core/files/file_steps.h"
#include "core/text/utf8.h"
#include "valheim/profiles/profile_files.h"

namespace tallowbox::valheim {
namespace {

// Into a folder that exists: the install made both before the merge. Replaced whole: a copy cut
// short (a full disk) would lose the player's file, and a cut baseline or profile copy would read
// as the player's own change at the next merge. Not synced: a pack has hundreds of these, and
// waiting for each to reach the disk made an install many times slower.
Result<void> write_config_copy(const std::filesystem::path& file, std::string_view bytes) {
    if (!write_file_replacing(file, bytes)) return command_error(kConfigFileUnwritable);
    return {};
}

}  // namespace

Result<std::optional<PackConfigConflict>> merge_config_file(const ConfigMergeFolders& folders,
                                                            const std::filesystem::path& name) {
    auto pack_copy = read_profile_file(folders.pack / name);
    if (!pack_copy) return std::move(pack_copy).error();
    auto profile_file = folders.profile / name;
    auto baseline_file = folders.baseline / name;
    auto take_pack_version = [&]() -> Result<std::optional<PackConfigConflict>> {
        if (auto written = write_config_copy(profile_file, *pack_copy); !written) return std::move(written).error();
        if (auto written = write_config_copy(baseline_file, *pack_copy); !written) return std::move(written).error();
        return std::optional<PackConfigConflict>{};
    };
    if (!status_readable(profile_file)) return take_pack_version();

    auto profile_copy = read_profile_file(profile_file);
    if (!profile_copy) return std::move(profile_copy).error();
    std::string baseline_copy = *pack_copy;
    if (status_readable(baseline_file)) {
        auto read = read_profile_file(baseline_file);
        if (!read) return std::move(read).error();
        baseline_copy = std::move(read).value();
    }
    if (*profile_copy == baseline_copy) return take_pack_version();

    // The profile changed the file: its copy stays, and the baseline follows the pack.
    if (auto written = write_config_copy(baseline_file, *pack_copy); !written) return std::move(written).error();
    if (*pack_copy == baseline_copy || *pack_copy == *profile_copy) return std::optional<PackConfigConflict>{};
    return std::optional<PackConfigConflict>(
        PackConfigConflict{utf8_lossy(name.native()), "pack-update", kPackUpdateConflictMessage});
}

Result<std::vector<PackConfigConflict>> merge_pack_configs(const ConfigMergeFolders& folders) {
    std::vector<PackConfigConflict> conflicts;
    if (!status_readable(folders.pack)) return conflicts;
    auto entries = list_folder(folders.pack);
    if (!entries) return command_error("PACK_READ", "Tallowbox cannot read pack configuration files.");
    for (const auto& entry : *entries) {
        if (!is_plain_file(entry.path)) continue;
        auto merged = merge_config_file(folders, entry.path.filename());
        if (!merged) return std::move(merged).error();
        if (*merged) conflicts.push_back(std::move(**merged));
    }
    return conflicts;
}

}  // namespace tallowbox::valheim
