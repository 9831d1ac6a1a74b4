#pragma once
// Replacing a folder of the game's shared mods folder so that a kill at any moment leaves the old
// folder or the new one whole. The new copy is made in a staging folder beside the target; two
// renames then swap it in (the old folder steps aside, the new one takes its name) and the old one
// is removed. From before the copy until the swap is done, a record in the swaps folder
// (kenshi_mod_swaps_dir) names the target and says whether the copy is complete; at start-up, or
// before the next command on the installation when its mods folder was away at the start, a swap
// whose copy was not complete is undone and the others are finished. Replaces of one installation
// never overlap: its commands queue on its slot (kenshi/kenshi_slots.h). The renames hold the mods
// folder's guard (kenshi/mods/mods_folder_guard.h), and the private folders have names readers
// pass over (core/files/private_names.h), so a reader sees the old folder or the new one, once.

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "core/result.h"

namespace tallowbox::kenshi {

// Where mod replaces under way are recorded until they are finished or undone, beside the
// backups of the folders they replace.
inline std::filesystem::path kenshi_mod_swaps_dir(const std::filesystem::path& backups_dir) {
    return backups_dir / ".mod-swaps";
}

struct ModSwap {
    std::filesystem::path record;   // <swaps>/<token>
    std::filesystem::path target;   // <mods>/<name>
    std::filesystem::path staging;  // <mods>/.tallowbox-new-<token>: the new copy
    std::filesystem::path aside;    // <mods>/.tallowbox-old-<token>: the old folder during the swap
};

// Makes the empty staging folder beside `target` and records the swap.
Result<ModSwap, std::error_code> begin_mod_swap(const std::filesystem::path& swaps_dir,
                                                const std::filesystem::path& target);

// The staging folder holds the complete new copy: records that, swaps it in and removes the old
// folder and the record. When a rename fails the target is left as it was (the old folder, or
// nothing), the staging folder and the record are removed, and the rename's error is answered.
Result<void, std::error_code> complete_mod_swap(const ModSwap& swap);

// Gives up before the swap: the record stops asking for the swap, then the staging folder and the
// record go. A staging folder that cannot be removed now is left to the next start, which removes it.
void abandon_mod_swap(const ModSwap& swap);

// After complete_mod_swap failed: whether its record stays for the next start to swap the new copy
// in (the old folder could not be put back, or the staging folder not removed).
bool mod_swap_left_to_finish(const ModSwap& swap);

// At start-up, for each record left by a kill: rolls back a swap whose copy was not complete (the
// old folder keeps or gets back its name, the staging folder goes), finishes one whose copy was
// (rolling it back instead when the new copy is gone), and removes the record, each with a log
// line. A version that cannot be put in its place is never removed: when something else took the
// target's name, the old folder and the new copy stay under their private names, and the log names
// them. A record whose mods folder is not there (a library on a drive not mounted yet) is kept for
// later; every other is settled at once, one that cannot be carried out (a step fails) naming the
// folders it leaves. Answers how many records were settled.
std::size_t finish_interrupted_mod_swaps(const std::filesystem::path& swaps_dir);

// The same for the records of replaces in `mods_folder` (whatever spelling), before a command on
// its installation, leaving be those of replaces this process is running. Answers how many records
// were settled.
std::size_t finish_interrupted_mod_swaps_in(const std::filesystem::path& swaps_dir,
                                            const std::filesystem::path& mods_folder);

}  // namespace tallowbox::kenshi
