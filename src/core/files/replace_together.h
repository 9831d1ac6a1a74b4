#pragma once
// Replacing a few files as one change: every step that needs room on the disk (the new files
// written and synced beside their targets, the old ones kept under a second name) comes before the
// first target changes, and only renames follow, so a full disk or a failed write leaves every
// target as it was. A rename that fails after others went through puts those back.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/atomic_write.h"
#include "core/result.h"

namespace tallowbox {

struct FileChange {
    std::filesystem::path target;
    std::string bytes;
};

enum class ReplaceTogetherStep {
    kPrepare,  // writing a new file beside its target failed; nothing changed
    kKeep,     // keeping a target's old file failed; nothing changed
    kCommit,   // renaming a new file over its target failed; see `restored`
};

struct ReplaceTogetherFailure {
    std::size_t index;  // which change failed
    ReplaceTogetherStep step;
    std::error_code error;
    // After a failed commit: whether every target renamed before it was put back. Always true for
    // the other steps, which change no target.
    bool restored = true;
};

// Applies the changes in order. A target that did not exist before is removed again when the
// changes are undone. The kept old files, under temporary names beside their targets, are removed
// at the end; a kill leaves them for the leftover sweeps.
Result<void, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes);

}  // namespace tallowbox
