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
    kJournal,  // writing the journal failed; nothing changed (`index` is 0)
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
// at the end; a kill leaves them for the leftover sweeps. `journal` is written (atomically, in a
// folder that exists) before the first rename and removed after the last; it stays when the
// targets could not all be put back after a failed rename.
Result<void, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes,
                                                            const std::filesystem::path& journal);

// Where a journal was left by a kill or a failed put-back: gives every target named in it its old
// file again (removes a target that had none), then removes the journal. A journal that cannot be
// carried out stays for the next try; one that cannot be read is dropped. Whether a journal was
// carried out.
bool put_back_interrupted_replace(const std::filesystem::path& journal);

}  // namespace tallowbox
