#pragma once
// Putting mod folders into a game's shared mods folder, and the profile's new load order with them,
// as one change that happens wholly or not at all, a kill included. Everything that needs room or
// can fail comes before the first rename: a record of the change (kenshi/mods/mods_change_journal.h),
// a backup of each folder it replaces, a complete new copy of each mod beside its place, the
// profile's new mods.cfg beside it. Only renames follow: each replaced folder steps aside under a
// private name and its new copy takes the name, all with the mods folder's readers waiting
// (kenshi/mods/mods_folder_guard.h), then the profile's file. The record then says the change is
// done, and the folders set aside go. A failure before that point, in this run or by a kill, puts
// every folder back by renaming it (the player's own folder, same inode, links and all) and leaves
// the profile's file as it was; after it, only the private leftovers are removed. One installation's
// changes never overlap: its commands queue on its slot (kenshi/kenshi_slots.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "kenshi/mods/mod_folder_install.h"

namespace tallowbox::kenshi {

// A mod folder to put in place under `name` (as check_mod_source answered it).
struct ModFolderSource {
    std::string name;
    std::filesystem::path source;
};

// The profile's new mods.cfg text, made from the mods as installed; asked once all are copied,
// before anything the player sees changes. A failure gives the change up.
using ProfileOrderOf = std::function<Result<std::string>(const std::vector<KenshiInstalledModFolder>&)>;

struct ModsChangeRequest {
    std::filesystem::path installation_path;
    std::filesystem::path backups_dir;
    std::string profile_id;  // already valid (validate_profile_id)
    std::vector<ModFolderSource> mods;
    // The profile's mods.cfg and its new order; none leaves every profile alone.
    std::optional<std::filesystem::path> profile_mods_cfg;
    ProfileOrderOf profile_order;
};

// The folders as installed, in the request's order. Older backups of the replaced mods are pruned
// (kKeptModBackups) once the change is done.
Result<std::vector<KenshiInstalledModFolder>> apply_mods_change(const ModsChangeRequest& request);

// At start-up, for each change a kill stopped: undone when it had not reached its commit point,
// finished when it had, and its record removed, each with a log line. The profile's file and the
// backups are settled at once; the mods folder's part waits while the folder the record names (by
// device and inode) is not at its path (a library on a drive not mounted yet, or another drive
// mounted there). Answers how many records were settled.
std::size_t finish_interrupted_mod_changes(const std::filesystem::path& changes_dir);

// The same for the changes of `mods_folder` (whatever spelling), before a command on its
// installation, leaving be those this process is running.
std::size_t finish_interrupted_mod_changes_in(const std::filesystem::path& changes_dir,
                                              const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
