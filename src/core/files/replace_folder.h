#pragma once
// Replacing a folder whole: the new content is made apart and takes its place only once
// complete, so a copy cut short (a full disk) leaves the folder as it was.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>
#include <vector>

#include "core/command_error.h"
#include "core/result.h"

namespace tallowbox {

// What becomes of the old folder once the new one has taken its place: removed before the call
// returns, or handed to core/files/later_removal.h in its private folder, so a caller that answers
// someone does so before thousands of files are unlinked.
enum class OldFolder { kRemoveNow, kRemoveLater };

// Calls `fill` with a path where nothing is yet, in a new private folder of a temporary name
// (removed afterwards) made in the folder above `target`'s; once it succeeded and everything it
// filled is on the disk (core/files/tree_sync.h), the filled path and `target` trade places in one
// step (or, where the file system cannot, `target` moves into that folder, which records where it
// came from, and the filled path takes its place), and `target`'s folder is synced before the old
// folder goes and the call returns: what it answers survives a power cut. A failed fill is answered
// as it is and leaves `target` untouched; `replace_failed` is answered when that folder cannot be
// made, the filled folder cannot be had on the disk or a swap fails, and a failed swap leaves or
// puts `target` back. Where only the sync of `target`'s folder after the swap fails, the new folder
// stands, the old one is left for the start-up sweep, and `replace_failed` is answered with an
// unsynced_change (core/files/unsynced_change.h), which the first form tells in its own words.
Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ErrorText& replace_failed, OldFolder old = OldFolder::kRemoveNow);

// The same, answering what `replace_failed` makes of the step's cause (a full disk, say) when that
// folder cannot be made or a swap fails.
using ReplaceFailure = std::function<CommandError(const std::error_code& cause)>;
Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ReplaceFailure& replace_failed, OldFolder old = OldFolder::kRemoveNow);

// What a sweep of leftover private folders did: how many went, and those that could not be
// removed, which stay for the next start.
struct LeftoverSweep {
    std::size_t removed = 0;
    std::vector<std::filesystem::path> kept;
};

// Removes the private folders (of the name is_tallowbox_temporary takes) that replace_folder_whole
// left directly inside each of `folders` when killed or when it could not remove them, last changed
// before `started` (so one under way is left alone): a copy being made, or an old folder already
// swapped out. One that holds both a copy and, beside it, the old folder set aside was killed
// between the two renames, when the target had moved away: the old folder goes back to the target
// it recorded, then the rest goes; without a record, or with the target's place taken since, it
// stays, as the one place the old folder is. A folder inside that may not be written is made
// writable first (remove_own_tree); one that still cannot go is among `kept`.
LeftoverSweep sweep_leftover_replacements(std::span<const std::filesystem::path> folders,
                                          std::filesystem::file_time_type started);

// The same; answers how many went.
std::size_t remove_leftover_replacements(std::span<const std::filesystem::path> folders,
                                         std::filesystem::file_time_type started);

}  // namespace tallowbox
