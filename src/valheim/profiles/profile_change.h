#pragma once
// Changing a profile workspace that exists by what an install brings, as one recorded change. What
// it brings is staged in a private folder inside the workspace, laid out as the workspace is, then
// laid over it by swaps of the entries it brings (core/files/swap_plan.h): into a folder the
// workspace has too, entry by entry, unless the install replaces that folder whole; anything else
// takes its place whole, a file by one rename over the old one. Nothing else of the workspace is
// copied, moved or removed, so whatever the player has there, or adds meanwhile, stays. It is a
// recorded change (core/files/recorded_change.h): a failure before its commit point puts it back, and
// what a kill or a failing disk left is ended wholly before or after at the next change of the
// profile or the next start (valheim/profile_recorded_changes.h). What the change brings is on the
// disk before it takes its place, and the folders it changed before the answer.

#include <filesystem>
#include <functional>

#include "core/files/replace_folder.h"
#include "core/files/swap_plan.h"
#include "core/result.h"

namespace tallowbox::valheim {

// Fills `staged` (a folder that exists, nobody else sees) with what the install brings, by the
// paths it takes in the workspace, and names in `read` each file of the workspace it replaces as it
// read it (a merge), so that a file another program saved since is never replaced.
using StageChange = std::function<Result<void>(const std::filesystem::path& staged, ReadFiles& read)>;

// A failed stage is answered as it is and leaves the workspace untouched; `failed` is answered
// for the change's own steps (the private folder, the wait for the disk, a swap), and CONFIG_CHANGED
// where a file it replaces changed meanwhile (valheim/profile_recorded_changes.h). Past the commit
// point the change stands, a failed wait for the disk answered as such. `old` says when what the
// swaps set aside goes: before the answer, or after it (core/files/later_removal.h).
Result<void> change_profile(const std::filesystem::path& workspace, const StageChange& stage,
                            const TakesPlaceWhole& whole, const ReplaceFailure& failed,
                            OldFolder old = OldFolder::kRemoveNow);

}  // namespace tallowbox::valheim
