#pragma once
// Replacing a folder whole: the new content is made apart and takes its place only once
// complete, so a copy cut short (a full disk) leaves the folder as it was.

#include <filesystem>
#include <functional>

#include "core/command_error.h"
#include "core/result.h"

namespace tallowbox {

// Calls `fill` with a path where nothing is yet, in a new private folder of a temporary name
// (removed afterwards) made in the folder above `target`'s; once it succeeded, `target` moves
// into that folder and the filled path takes its place. A failed fill is answered as it is and
// leaves `target` untouched; `replace_failed` is answered when that folder cannot be made or a
// rename fails, and a failed swap puts `target` back.
Result<void> replace_folder_whole(const std::filesystem::path& target,
                                  const std::function<Result<void>(const std::filesystem::path&)>& fill,
                                  const ErrorText& replace_failed);

}  // namespace tallowbox
