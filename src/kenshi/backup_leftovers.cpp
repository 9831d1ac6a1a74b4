/*
 * Sweeps out stamp folders without a file in them at two levels: directly in the backups folder,
 * and one level down inside the other real folders there. The last-applied record is read before
 * the first removal, because the top-level folder it names must stay even when empty. Both levels
 * share one lambda, which looks for files first and counts only a removal that succeeded.
 */
#include "kenshi/backup_leftovers.h"

#include "core/files/file_steps.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/play/last_applied.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

// Whether no file stands anywhere below the folder; an unreadable one counts as holding some.
bool holds_no_file(const fs::path& folder) {
    auto entries = list_folder_entries(folder);
    if (!entries) return false;
    for (const auto& entry : *entries) {
        std::error_code look;
        // A symlink counts as a file, so the walk never follows one out of the folder. A failed
        // look makes is_directory false, which keeps the folder too.
        if (entry.is_symlink(look) || !entry.is_directory(look) || !holds_no_file(entry.path())) return false;
    }
    return true;
}

bool is_stamp_folder(const fs::directory_entry& entry) {
    std::error_code look;
    return is_backup_stamp(entry.path().filename().native()) && entry.is_directory(look) && !entry.is_symlink(look);
}

}  // namespace

std::size_t remove_empty_backups(const fs::path& backups_dir) {
    auto entries = list_folder_entries(backups_dir);
    if (!entries) return 0;
    auto record = read_last_applied_record(backups_dir);
    const std::optional<fs::path> named = record && *record ? std::optional<fs::path>((*record)->backup_path)
                                                            : std::nullopt;
    std::size_t removed = 0;
    auto remove_if_empty = [&](const fs::path& stamp) {
        if (holds_no_file(stamp) && remove_tree(stamp)) ++removed;
    };
    for (const auto& entry : *entries) {
        if (is_stamp_folder(entry)) {
            // An empty optional differs from every path, so without a record no stamp is spared.
            if (entry.path() != named) remove_if_empty(entry.path());
            continue;
        }
        std::error_code look;
        if (entry.is_symlink(look) || !entry.is_directory(look)) continue;
        auto stamps = list_folder_entries(entry.path());
        if (!stamps) continue;
        for (const auto& stamp : *stamps) {
            if (is_stamp_folder(stamp)) remove_if_empty(stamp.path());
        }
    }
    return removed;
}

}  // namespace tallowbox::kenshi
