#pragma once
// Putting mod folders into a game's shared mods folder, and the profile's new load order with them,
// as one change that happens wholly or not at all, a kill included. Everything that needs room or
// can fail comes before the first rename: a record of the change (kenshi/mods/mods_change_journal.h),
// a backup of each folder it replaces, a complete new copy of each mod beside its place, the
// profile's new mods.cfg beside it, all on the disk before the record lets the renames happen, so
// that an answer survives a power cut. Only renames follow: each replaced folder steps aside under a
// private name and its new copy takes the name, all with the mods folder's readers waiting
// (kenshi/mods/mods_folder_guard.h), then the profile's file. The record then says the change is
// done, and the folders set aside go, each whole (its copy is in the backup), once the record says
// so: one half removed never gets a name back, and one that cannot go yet is tried again before the
// next command on that game and at the next start, the log saying what stays and why. The record
// leads every step: what a step makes or moves is named in it, by identity, before the step, and
// the change's own idea of where it stands moves only once the record says so. A failure before the
// commit point, in this run or by a kill, puts back what the record names
// (kenshi/mods/mods_change_end.h): the player's own folder gets its name back by a rename (same
// inode, links and all), a folder that took a name meanwhile keeps it, and the profile's file is as
// it was unless written since. Where the player put a folder of their own under a mod's name since,
// the folder the change set aside goes when the change's backup holds it whole, that backup kept as
// its copy, finished or undone alike; without one it waits for the name beside the mods folder,
// where Kenshi does not load it. One mods folder's changes never overlap, however its installations
// name it: its commands queue on its slot (kenshi/kenshi_slots.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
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
// before anything the player sees changes. A failure gives the change up. The profile's file is named
// as it is just before it is asked: the change replaces only that one, and is put back where another
// program saved it since (CONFIG_CHANGED).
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
// finished when it had, and its record removed, each with a log line, where its mods folder is now:
// at the path the record names while that leads to it (told by its identity), else in one of
// `game_folders` (the game folders the program knows of now: the saved state's, and those Steam's
// libraries name), told by its identity or by the change's own folders in it; else the one copy of
// it that holds the change's own names (each carries the change's token: Steam moved the game to
// another library by a copy); else, where nothing of the change's is found anywhere, where Steam has
// moved the game. A record whose mods folder is found nowhere (a library on a drive not mounted yet,
// the game folder moved where nobody knows) or in two copies that cannot be told apart has the
// profile's part ended at once, and is kept, the backups included, until a command finds that folder.
// Answers how many records were settled.
std::size_t finish_interrupted_mod_changes(const std::filesystem::path& changes_dir,
                                           std::span<const std::filesystem::path> game_folders = {});

// The same before a command on `mods_folder`, for the records of that folder (told by its identity,
// whatever path the record names; or, while the record's folder is not where it names it, by the
// change's own names in it, or as the same Steam install moved or mounted elsewhere), settled here,
// where the folder is now; leaves be those this process is running.
std::size_t finish_interrupted_mod_changes_in(const std::filesystem::path& changes_dir,
                                              const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
