#include "kenshi/mods/mod_folder_take_back.h"

#include <string>

#include "core/display_path.h"
#include "core/files/copy_tree.h"
#include "core/files/file_steps.h"
#include "core/files/new_names.h"
#include "core/logging.h"
#include "kenshi/kenshi_log.h"
#include "kenshi/mods/mod_backups.h"
#include "kenshi/mods/mod_swap.h"
#include "kenshi/mods/mods_folder_guard.h"

namespace tallowbox::kenshi {
namespace {

namespace fs = std::filesystem;

enum class PutBack { kDone, kAtNextStart, kFailed };

PutBack put_back(const fs::path& backups_dir, const fs::path& target, const ModFolderBackup& backup) {
    auto swap = begin_mod_swap(kenshi_mod_swaps_dir(backups_dir), target);
    if (!swap) return PutBack::kFailed;
    if (auto copied = copy_tree(backup.copy, swap->staging); !copied) {
        abandon_mod_swap(*swap);
        return PutBack::kFailed;
    }
    if (complete_mod_swap(*swap)) return PutBack::kDone;
    return mod_swap_left_to_finish(*swap) ? PutBack::kAtNextStart : PutBack::kFailed;
}

// Moved into a private folder of the mods folder first, so that a kill during the removal leaves
// a private name, which scans pass over, never a part of the mod under its own name. The rename
// holds the mods folder's guard, as a replace's renames do, so no scan lists the mod and then finds it gone.
bool remove_created(const fs::path& target) {
    auto holder = create_temporary_folder(target.parent_path());
    if (!holder) return false;
    TemporaryGuard guard(*holder);
    const auto changing = change_mods_folder(target.parent_path());
    return rename_path(target, *holder / "removed").ok();
}

}  // namespace

void take_back_mod_folder(const fs::path& backups_dir, const PlacedModFolder& placed) {
    const auto shown = display_path(placed.target);
    if (!placed.backup) {
        if (!remove_created(placed.target)) {
            log::warn(kKenshiLog, "The mod folder " + shown + " could not be taken back; it stays installed.");
        }
        return;
    }
    const auto& backup = *placed.backup;
    switch (put_back(backups_dir, placed.target, backup)) {
        case PutBack::kDone: discard_mod_backup(backups_dir, backup.stamp_folder); return;
        case PutBack::kAtNextStart:
            log::warn(kKenshiLog, "The earlier version of the mod folder " + shown +
                                      " is put back at the next start; its backup stays in " +
                                      display_path(backup.stamp_folder) + ".");
            return;
        case PutBack::kFailed:
            log::warn(kKenshiLog, "The earlier version of the mod folder " + shown +
                                      " could not be put back; the new one stays installed, and the earlier one in "
                                      "its backup " +
                                      display_path(backup.stamp_folder) + ".");
            return;
    }
}

}  // namespace tallowbox::kenshi
