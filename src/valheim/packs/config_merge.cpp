#include "valheim/packs/config_merge.h"

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/entry_identity.h"
#include "core/files/file_steps.h"
#include "core/files/private_names.h"
#include "core/jobs_in_order.h"
#include "core/text/utf8.h"
#include "valheim/packs/config_copy.h"
#include "valheim/packs/config_tree.h"
#include "valheim/packs/pack_tree.h"
#include "valheim/profiles/profile_files.h"

namespace tallowbox::valheim {
namespace {

constexpr ErrorText kConfigFileUnreadable{"FILE_UNREADABLE", "A configuration file could not be read."};

// Into a folder that exists, made by the install before the merge where nobody sees it until it
// takes its place (a new workspace, or what a change of the profile stages): a new file takes its
// name at once, since a kill takes the unfinished folder with it; one there already is replaced
// through a temporary name, never written into. Not synced one by one: a pack has thousands of
// these, and what the install brings reaches the disk whole before it takes its place. Made
// 0644 whatever the pack file's bits: the game rewrites its configuration, which a read-only copy
// would stop. A copy held whole is written from the read that compared it; a larger one is copied
// in blocks from the pack's file.
Result<void> write_pack_copy(const ConfigCopy& pack, const std::filesystem::path& pack_file,
                             const std::filesystem::path& to) {
    constexpr mode_t kConfigPermissions = 0644;
    auto written = pack.held_whole() ? write_file_into_staged_folder(to, pack.bytes, kConfigPermissions)
                                     : copy_file_replacing(pack_file, to, false, kConfigPermissions);
    if (!written) return write_failed(kConfigFileUnwritable, written.error(), before_private_names(to.parent_path()));
    return {};
}

constexpr std::size_t kMergeThreads = 4;
// Merges of one file, each from what it held when read, before another program that keeps rewriting
// it is left to finish first.
constexpr int kMergeAttempts = 3;

// The copy, or nothing when no file is there (a link that leads nowhere included): one open per
// file, where a look before each doubled the calls of an install of thousands of files.
Result<std::optional<ConfigCopy>> copy_if_present(const std::filesystem::path& file) {
    auto copy = read_config_copy(file);
    if (copy) return std::optional<ConfigCopy>(std::move(copy).value());
    if (copy.error() == std::errc::no_such_file_or_directory || !status_readable(file)) {
        return std::optional<ConfigCopy>();
    }
    return command_error(kConfigFileUnreadable);
}

// The pack's configuration files at any depth, by their paths relative to its config folder.
Result<std::vector<std::filesystem::path>> list_pack_config_files(const std::filesystem::path& config) {
    auto files = list_config_tree(config);
    if (files) return std::move(files).value();
    if (files.error().kind == ConfigTreeFailure::Kind::kLinkOutside) {
        return pack_link_outside(files.error().entry, files.error().leads_to_folder);
    }
    return command_error("PACK_READ", "Tallowbox cannot read pack configuration files.");
}

const std::filesystem::path& written_profile(const ConfigMergeFolders& folders) {
    return folders.profile_out.empty() ? folders.profile : folders.profile_out;
}

const std::filesystem::path& written_baseline(const ConfigMergeFolders& folders) {
    return folders.baseline_out.empty() ? folders.baseline : folders.baseline_out;
}

// The sub-folders the files need in the profile's configuration and in its baseline, made before
// the files are merged side by side; never through a link out of either, which refuses the merge
// before anything is made.
Result<void> make_merge_folders(const ConfigMergeFolders& folders, const std::vector<std::filesystem::path>& files) {
    struct Side {
        const std::filesystem::path& root;
        std::string_view held_by;
        std::string_view uncreatable;
    };
    const Side sides[] = {
        {folders.profile, "The profile's configuration folder",
         "Tallowbox cannot create the profile configuration folder."},
        {folders.baseline, "The profile's pack baseline", "Tallowbox cannot create the pack configuration baseline."},
    };
    for (const auto& side : sides) {
        if (auto link = link_out_of_any(side.root, files)) return config_link_out("PROFILE_WRITE", side.held_by, *link);
    }
    const std::pair<const std::filesystem::path&, std::string_view> written[] = {
        {written_profile(folders), sides[0].uncreatable},
        {written_baseline(folders), sides[1].uncreatable},
    };
    for (const auto& [root, uncreatable] : written) {
        if (auto made = make_config_folders(root, files); !made) {
            return write_failed({"PROFILE_WRITE", uncreatable}, made.error(), before_private_names(root));
        }
    }
    return {};
}

// Where the merge writes apart, the live copy `file` it replaces, by its identity once it is read
// again and found as `as_read` (none: absent then and now). False when it changed since.
Result<bool> name_as_read(ReadFiles& replaced, const std::filesystem::path& file,
                          const std::optional<ConfigCopy>& as_read) {
    auto id = entry_identity(file);
    if (!id) return command_error(kConfigFileUnreadable);
    auto again = copy_if_present(file);
    if (!again) return std::move(again).error();
    if (*again != as_read) return false;
    replaced.emplace(file, *id);
    return true;
}

// One merge of the file; none where a copy it replaces changed while it merged.
Result<std::optional<MergedConfigFile>> merge_once(const ConfigMergeFolders& folders,
                                                   const std::filesystem::path& name) {
    const auto pack_file = folders.pack / name;
    const auto profile_file = folders.profile / name;
    const auto baseline_file = folders.baseline / name;
    auto read_pack = read_config_copy(pack_file);
    if (!read_pack) return command_error(kConfigFileUnreadable);
    auto read_profile = copy_if_present(profile_file);
    if (!read_profile) return std::move(read_profile).error();
    auto read_baseline = copy_if_present(baseline_file);
    if (!read_baseline) return std::move(read_baseline).error();
    const ConfigCopy& pack = *read_pack;
    const std::optional<ConfigCopy>& profile = *read_profile;
    const std::optional<ConfigCopy>& baseline = *read_baseline;
    // Only a copy that differs is written: installing a pack again over the profile that holds it
    // writes nothing, where rewriting thousands of identical files cost most of the install.
    const ConfigCopy& last_pack = baseline ? *baseline : pack;
    const struct {
        bool follows_pack;
        const std::filesystem::path& live;
        const std::optional<ConfigCopy>& as_read;
        std::filesystem::path out;
    } copies[] = {
        {(!profile || *profile == last_pack) && profile != pack, profile_file, profile,
         written_profile(folders) / name},
        {baseline != pack, baseline_file, baseline, written_baseline(folders) / name},
    };
    MergedConfigFile merged;
    // Written apart, a copy replaces the live one later: that one is named as it was read, each before
    // anything is written, so a merge made again finds nothing of this one.
    for (const auto& copy : copies) {
        if (!copy.follows_pack || folders.profile_out.empty()) continue;
        auto named = name_as_read(merged.replaced, copy.live, copy.as_read);
        if (!named) return std::move(named).error();
        if (!*named) return std::optional<MergedConfigFile>();
    }
    for (const auto& copy : copies) {
        if (!copy.follows_pack) continue;
        if (auto written = write_pack_copy(pack, pack_file, copy.out); !written) return std::move(written).error();
    }
    // The profile changed the file: its copy stays, and the baseline follows the pack.
    const bool kept_by_profile = profile && *profile != last_pack;
    if (kept_by_profile && pack != last_pack && pack != *profile) {
        merged.conflict = PackConfigConflict{utf8_lossy(name.generic_string()), "pack-update",
                                             kPackUpdateConflictMessage};
    }
    return std::optional<MergedConfigFile>(std::move(merged));
}

}  // namespace

Result<MergedConfigFile> merge_config_file(const ConfigMergeFolders& folders, const std::filesystem::path& name) {
    for (int attempt = 0; attempt < kMergeAttempts; ++attempt) {
        auto merged = merge_once(folders, name);
        if (!merged) return std::move(merged).error();
        if (*merged) return std::move(**merged);
    }
    return command_error("CONFIG_CHANGED", display_path(folders.profile / name) +
                                               " kept changing while Tallowbox merged the pack into it, so Tallowbox "
                                               "left the profile as it was. Try again.");
}

Result<std::vector<PackConfigConflict>> merge_pack_configs(const ConfigMergeFolders& folders, ReadFiles* replaced) {
    std::vector<PackConfigConflict> conflicts;
    if (!status_readable(folders.pack)) return conflicts;
    auto listed = list_pack_config_files(folders.pack);
    if (!listed) return std::move(listed).error();
    const std::vector<std::filesystem::path>& names = *listed;
    if (auto made = make_merge_folders(folders, names); !made) return std::move(made).error();
    // Each file on its own, on a few threads: a pack holds thousands, and one thread waits on each
    // read and write in turn. No file after a failed one is started; the first failure in listing
    // order is answered, and the conflicts come in listing order.
    std::vector<std::optional<Result<MergedConfigFile>>> merged(names.size());
    const auto failed = run_jobs_in_order(names.size(), kMergeThreads, [&](std::size_t i) {
        merged[i] = merge_config_file(folders, names[i]);
        return merged[i]->ok();
    });
    if (failed) return std::move(*merged[*failed]).error();
    for (auto& result : merged) {
        auto& file = **result;
        if (file.conflict) conflicts.push_back(std::move(*file.conflict));
        if (replaced) replaced->merge(file.replaced);
    }
    return conflicts;
}

}  // namespace tallowbox::valheim
