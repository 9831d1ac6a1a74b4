#pragma once
// Replacing a file while keeping what it held under a second name (a "previous" copy), so that a
// failure or a crash at any step leaves the file either old or new and the kept copy either the
// one it was or the file's old content, never a part of either.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// The step at which a replacement keeping the old content failed, in the order they run.
enum class KeepingReplaceStep {
    kCreate,  // the temporary file could not be created
    kWrite,   // writing, syncing or closing the temporary file failed
    kKeep,    // the old content could not be kept; the file is untouched
    kCommit,  // the rename over the target failed; the old content is kept
};

struct KeepingReplaceFailure {
    KeepingReplaceStep step;
    std::error_code error;
};

// Writes `bytes` to a new synced temporary file beside `target`, makes `kept` hold the target's
// current content (replacing a file there), renames the temporary file over the target and syncs
// the folder. The old content is kept as a second name of the old file when the target is a plain
// file with no other name, which nothing writes once the new file has taken its place; otherwise,
// or when the file system refuses the link, as a synced copy. Answers whether there was a target
// to keep; without one, `kept` is left alone.
Result<bool, KeepingReplaceFailure> atomic_replace_keeping_old(const std::filesystem::path& target,
                                                               const std::filesystem::path& kept,
                                                               std::string_view bytes);

}  // namespace tallowbox
