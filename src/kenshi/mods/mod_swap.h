#pragma once
// Replacing a folder of the game's shared mods folder so that a kill at any moment leaves the old
// folder or the new one whole. The new copy is made in a staging folder beside the target; two
// renames then swap it in (the old folder steps aside, the new one takes its name) and the old one
// is removed. From before the copy until the swap is done, a record in the swaps folder
// (kenshi_mod_swaps_dir) names the target and says whether the copy is complete; at start-up
// finish_interrupted_mod_swaps undoes a swap whose copy was not complete and finishes the others.
// Replaces of one installation never overlap: its commands queue on its slot (kenshi/kenshi_slots.h).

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

// Gives up before the swap: removes the staging folder and the record. A staging folder that
// cannot be removed now is left to the next start, which removes it.
void abandon_mod_swap(const ModSwap& swap);

// After complete_mod_swap failed: whether its record stays for the next start to swap the new copy
// in (the old folder could not be put back, or the staging folder not removed).
bool mod_swap_left_to_finish(const ModSwap& swap);

// For each record left by a kill: rolls back a swap whose copy was not complete (the old folder
// keeps or gets back its name, the staging folder goes), finishes one whose copy was (rolling it
// back instead when the new copy is gone or something else took the target's name), and removes
// the record. Every record is settled at once, each with a log line: one that cannot be carried out
// (its mods folder is gone, a step fails) is dropped, naming the folders it leaves. Answers how many
// records were settled.
std::size_t finish_interrupted_mod_swaps(const std::filesystem::path& swaps_dir);

}  // namespace tallowbox::kenshi
