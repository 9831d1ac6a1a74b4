#include "core/files/replace_folder.h"

#include <optional>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/later_removal.h"
#include "core/files/leftover_temporaries.h"
#include "core/files/new_names.h"
#include "core/files/read_limited.h"
#include "core/files/tree_sync.h"
#include "core/files/unsynced_change.h"

namespace tallowbox {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSetAsideSuffix = ".old";
// In the private folder, before the old folder steps aside into it: where the old folder goes back
// when a kill comes between the two renames.
constexpr std::string_view kTargetRecord = "target";
// A recorded path is one path; anything longer is not ours.
constexpr std::uint64_t kTargetRecordLimit = 64 * 1024;

// The old folder set aside in the private folder beside a copy, if any (also when the folder cannot
// be listed: then it is left as it is).
std::optional<fs::path> set_aside_beside_copy(const fs::path& holder) {
    auto entries = list_folder(holder);
    if (!entries) return fs::path();
    for (const auto& entry : *entries) {
        if (!entry.name.ends_with(kSetAsideSuffix)) continue;
        auto copy = entry.name.substr(0, entry.name.size() - kSetAsideSuffix.size());
        if (status_readable(holder / copy)) return entry.path;
    }
    return std::nullopt;
}

// A kill between the two renames left the target missing and the old folder set aside: it goes
// back where the private folder recorded, if nothing has taken that place since.
bool put_back(const fs::path& holder, const fs::path& set_aside) {
    if (set_aside.empty()) return false;
    auto target = read_limited(holder / kTargetRecord, kTargetRecordLimit);
    if (!target || target->empty()) return false;
    const fs::path place(*target);
    if (fs::symlink_status(place).type() != fs::file_type::not_found) return false;
    return rename_path(set_aside, place).ok();
}

}  // namespace

Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ErrorText& replace_failed, OldFolder old) {
    const auto answer = [&](const std::error_code& cause) {
        if (!is_unsynced_change(cause)) return command_error(replace_failed);
        return command_error(replace_failed.code, unsynced_change_text(target.parent_path(), cause));
    };
    return replace_folder_whole(target, fill, answer, old);
}

Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ReplaceFailure& replace_failed, OldFolder old) {
    const auto parent = target.parent_path();
    if (auto made = create_folders(parent); !made) return replace_failed(made.error());
    // A level up, so a copy that a kill leaves behind is not among the target's siblings, where a
    // program reading all of them (a mod loader loads every plugin below its plugins folder) finds it.
    const auto above = parent.has_parent_path() ? parent.parent_path() : parent;
    auto holder = create_temporary_folder(above);
    if (!holder) return replace_failed(holder.error());
    TemporaryGuard guard(*holder);
    // Inside the private holder, the filled folder gets the usual permissions of a new folder.
    const auto filled = *holder / target.filename();
    if (auto done = fill(filled); !done) return done;
    // On the disk before it takes the name, so that a power cut after the answer finds it whole
    // rather than its names standing over empty files with the old folder gone.
    if (auto synced = sync_tree(filled); !synced) return replace_failed(synced.error());
    const bool had_target = fs::symlink_status(target).type() != fs::file_type::not_found;
    // The private folder holds the old folder now; the start-up sweep takes it if a kill comes first.
    // Removed now as a file step like the others (the guard takes what a failed removal leaves).
    auto dispose_of_old = [&] {
        if (!had_target) return;
        if (old == OldFolder::kRemoveNow) {
            (void)remove_tree(*holder);
            return;
        }
        guard.keep();
        remove_tree_later(*holder);
    };
    // The old folder goes only once the swap is on the disk: a power cut would otherwise give the name
    // back to a folder half removed. Kept in the private folder, the start-up sweep takes it.
    auto swapped_in = [&]() -> Result<void> {
        if (auto synced = sync_folder(parent); !synced) {
            guard.keep();
            return replace_failed(unsynced_change(synced.error()));
        }
        dispose_of_old();
        return {};
    };
    // Swapped in one step where the file system can, so that a kill at any moment leaves the old
    // folder or the new one in the target's place.
    if (had_target) {
        auto exchanged = exchange_paths(filled, target);
        if (exchanged) return swapped_in();
        if (!exchange_unavailable(exchanged.error())) return replace_failed(exchanged.error());
    }
    // Else the old folder steps aside into the holder rather than being removed first, so a swap
    // that fails puts it back; the guard then removes whichever copy is left in the holder.
    const auto set_aside = *holder / (target.filename().string() + std::string(kSetAsideSuffix));
    if (had_target) {
        std::error_code error;
        const auto place = fs::absolute(target, error);
        if (error) return replace_failed(error);
        if (auto recorded = write_file_replacing(*holder / kTargetRecord, place.native()); !recorded) {
            return replace_failed(recorded.error());
        }
        if (auto stepped_aside = rename_path(target, set_aside); !stepped_aside) {
            return replace_failed(stepped_aside.error());
        }
    }
    if (auto renamed = rename_path(filled, target); !renamed) {
        if (had_target) (void)rename_path(set_aside, target);
        return replace_failed(renamed.error());
    }
    return swapped_in();
}

LeftoverSweep sweep_leftover_replacements(std::span<const fs::path> folders, fs::file_time_type started) {
    LeftoverSweep sweep;
    // Only today's name: plugins write below the folders these are made in.
    for (const auto& holder : leftovers_in(folders, started, is_tallowbox_temporary, LeftoverKind::kFolder)) {
        auto set_aside = set_aside_beside_copy(holder);
        if (set_aside && !put_back(holder, *set_aside)) continue;
        if (remove_own_tree(holder)) {
            ++sweep.removed;
        } else {
            sweep.kept.push_back(holder);
        }
    }
    return sweep;
}

std::size_t remove_leftover_replacements(std::span<const fs::path> folders, fs::file_time_type started) {
    return sweep_leftover_replacements(folders, started).removed;
}

}  // namespace tallowbox
