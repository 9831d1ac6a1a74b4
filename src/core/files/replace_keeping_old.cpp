#include "core/files/replace_keeping_old.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "core/files/atomic_write.h"
#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/side_job.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

fs::path folder_holding(const fs::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A plain file known by this name only: once the new file takes the name, the old one can be
// reached only as the kept copy, so nobody changes it in place through another name.
bool has_sole_name(const fs::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

// A synced copy of the old content under a temporary name, for when the file cannot be linked.
Result<fs::path, std::error_code> copied_old(const fs::path& target) {
    auto copy = copy_to_temporary_file(target, folder_holding(target));
    if (!copy) return copy;
    TemporaryGuard guard(*copy);
    if (auto synced = sync_file(*copy); !synced) return fail(synced.error());
    guard.keep();
    return copy;
}

// Renames the old content over `kept`, without syncing the folder: the old file itself under a
// second name when `linkable` (its content on disk), else or when the link is refused (a file
// system without hard links, or too many of them) a synced copy.
Result<void, std::error_code> keep_old(const fs::path& target, const fs::path& kept, bool linkable) {
    std::optional<fs::path> temporary;
    if (linkable) {
        if (auto linked = link_to_temporary_file(target, folder_holding(target))) temporary = std::move(linked).value();
    }
    if (!temporary) {
        auto copied = copied_old(target);
        if (!copied) return fail(copied.error());
        temporary = std::move(copied).value();
    }
    TemporaryGuard guard(*temporary);
    if (auto renamed = rename_path(*temporary, kept); !renamed) return fail(renamed.error());
    guard.keep();
    return {};
}

KeepingReplaceFailure keeping_failure(const AtomicReplaceFailure& failure) {
    static constexpr KeepingReplaceStep kSteps[] = {KeepingReplaceStep::kCreate, KeepingReplaceStep::kWrite,
                                                    KeepingReplaceStep::kCommit};
    return {kSteps[static_cast<std::size_t>(failure.step)], failure.error};
}

}  // namespace

Result<bool, KeepingReplaceFailure> atomic_replace_keeping_old(const fs::path& target, const fs::path& kept,
                                                               std::string_view bytes) {
    // A plugin may have written the old file without syncing it, and the kept copy must outlive a
    // crash whole: its content is synced on the helper thread while this one writes and syncs the
    // new content, before anything is renamed (so a failure to write leaves the kept copy as it was).
    SideJob<bool> old_synced([&] { return has_sole_name(target) && sync_file(target).ok(); });
    auto prepared = prepare_replacement(target, bytes);
    const bool linkable = old_synced.finish();
    if (!prepared) return fail(keeping_failure(prepared.error()));
    const bool had_target = status_readable(target);
    if (had_target) {
        if (auto held = keep_old(target, kept, linkable); !held) {
            return fail(KeepingReplaceFailure{KeepingReplaceStep::kKeep, held.error()});
        }
    }
    // One folder sync, in commit_replacement, serves both renames. Until it, a crash leaves each
    // rename done or not: the file old or new, the kept copy the earlier one or the file's old
    // content, each whole since both were synced before their rename. Journaling file systems
    // commit the two renames of one folder in their order, so the new file does not stand without
    // the old content kept.
    if (auto committed = commit_replacement(std::move(prepared).value()); !committed) {
        return fail(keeping_failure(committed.error()));
    }
    return had_target;
}

}  // namespace tallowbox
