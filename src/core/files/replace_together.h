#pragma once
// Replacing a few files as one change: every step that needs room on the disk (the new files
// written and synced beside their targets, the old ones kept under a second name) comes before the
// first target changes, and only renames follow, so a full disk or a failed write leaves every
// target as it was. A rename that fails after others went through puts those back. Each file's
// steps are a RecordedSwap's (core/files/recorded_swap.h): putting back gives a target its old file
// only while it holds the change's own new file, so a file written there since stays. What a kill
// leaves is ended by core/files/interrupted_replace.h, wherever the targets' folders are then.

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/files/atomic_write.h"
#include "core/files/replace_journal.h"
#include "core/result.h"

namespace tallowbox {

struct FileChange {
    std::filesystem::path target;
    std::string bytes;
    // Where the file that comes out of the target's place is kept beyond the change (a backup made
    // of it beforehand), or empty. Should another program save over the target between the backup
    // and the change, its file is what comes out, and it is copied here, synced, before the change is
    // carried out: the backup holds what the change replaced.
    std::filesystem::path keep_replaced_in = {};
};

struct ReplacedTogether {
    // The changes whose target gave up a file other than the one kept at their keep_replaced_in
    // beforehand, now kept there in its place.
    std::vector<std::size_t> kept_anew;
};

enum class ReplaceTogetherStep {
    kPrepare,       // writing a new file beside its target failed; nothing changed
    kKeep,          // keeping a target's old file failed; nothing changed
    kJournal,       // writing the journal failed (`index` is 0); nothing changed, or, where the journal could not
                    // say the change was carried out, it was put back: see `restored`
    kCommit,        // renaming a new file over its target failed; see `restored`
    kKeepReplaced,  // copying what came out of the target to keep_replaced_in failed; see `restored`
    // Past the commit point the journal's folder could not be waited for: every target holds its new
    // file, but a power cut may still undo the change; `error` is an unsynced_change
    // (core/files/unsynced_change.h), and `restored` false.
    kStands,
};

struct ReplaceTogetherFailure {
    std::size_t index;  // which change failed
    ReplaceTogetherStep step;
    std::error_code error;
    // After a failed commit, or a journal that could not say the change was carried out: whether
    // every target renamed was put back. Always true for the steps before, which change no target.
    bool restored = true;
};

// Names `made` in `journal` (written atomically, in a folder that exists) ahead of the
// replace_files_together that goes with them: from then on, a change not carried out takes them
// away, and a kill leaves them to put_back_interrupted_replace (core/files/interrupted_replace.h).
Result<void, std::error_code> record_made_folders(const std::vector<MadeFolder>& made,
                                                  const std::filesystem::path& journal);

// Applies the changes in order, each by core/files/recorded_swap.h's one file swap, keeping what comes
// out of the target's place (SavedMeanwhile::kKeep): whatever stood there at that moment (a file
// another program saved there since the old one was kept included) is the file kept to put back; a
// new file never goes over one saved where there was none. A target that did not exist before is
// removed again when the changes are undone. `journal` names the folders of the temporary files (the
// new files and the kept old ones, beside their targets; each must exist, and is named by its
// identity too) and `made` before the first is made, then also each change, its new file and kept old
// file by identity, before the first rename; it gives up the changes and `made` after the last (the
// commit point), and goes once the temporary files have. Until it has given them up, a failure puts
// the changes back, as the next start would. A failure that leaves every target as it was removes
// `made` before the journal goes; the journal stays, naming them, when the targets could not all be
// put back. From the commit point the change stands (kStands).
Result<ReplacedTogether, ReplaceTogetherFailure> replace_files_together(const std::vector<FileChange>& changes,
                                                                        const std::filesystem::path& journal,
                                                                        const std::vector<MadeFolder>& made = {});

}  // namespace tallowbox
