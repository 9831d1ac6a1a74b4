#pragma once
// The records of single mod folder replaces as the version before whole mod changes
// (kenshi/mods/mods_change.h) kept them, one per replace in the swaps folder
// (kenshi_mod_swaps_dir): a record names the target and says whether the new copy, made in a
// staging folder beside it, was complete ("copy") or being swapped in ("swap"). A kill could leave
// one behind; the start after an update, or the next command on the installation when its mods
// folder was away, still settles it, read into the form of a change's record and ended by the same
// code (kenshi/mods/mods_change_end.h). Such a record names nothing by identity, so a folder is never
// taken out of the mod's name on its name alone. Nothing writes such records any more: where the
// folder one set aside is to go, a change's record in today's form takes its place first.

#include <cstddef>
#include <filesystem>

#include "core/result.h"

namespace tallowbox::kenshi {

// Where those records were kept, beside the backups of the folders they replaced.
inline std::filesystem::path kenshi_mod_swaps_dir(const std::filesystem::path& backups_dir) {
    return backups_dir / ".mod-swaps";
}

// At start-up, for each record left by a kill: undoes a swap whose copy was not complete (the
// staging folder goes, the old folder keeps or gets back its name), finishes one whose copy was where
// that takes the name from no one (the copy takes the free name, or holds it already, and the old
// folder goes), undoes it otherwise, and removes the record, each with a log line. A version that
// cannot be put in its place is never removed: when something else took the target's name, the old
// folder and the new copy stay under their private names, the log names them, and the record stays
// for the next try. A record whose mods folder is not there (a library on a drive not mounted yet)
// is kept for later. Answers how many records were settled.
std::size_t finish_interrupted_mod_swaps(const std::filesystem::path& swaps_dir);

// The same for the records of replaces in `mods_folder` (whatever spelling), before a command on
// its installation. Answers how many records were settled.
std::size_t finish_interrupted_mod_swaps_in(const std::filesystem::path& swaps_dir,
                                            const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
