#pragma once
// Replacing a file while keeping what it held under a second name (a "previous" copy). The new file
// takes the kept copy's name first and then trades places with the file in one step, so the kept
// name ends holding exactly what came out of the file's place: the file as the caller read it, or
// one another program saved over it meanwhile (an editor's save by rename), never lost between a
// copy and a rename. Where the file system cannot trade places (exFAT, NTFS), the file is kept under
// the kept name first and the new file renamed over it, so only a save in the moment of that rename
// is lost. A failure or a kill at any step leaves the file under its name either old or new, never a
// part of either, and what it held under its own name or the kept one.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// The step at which a replacement keeping the old content failed, in the order they run.
enum class KeepingReplaceStep {
    kCreate,  // the temporary file could not be created
    kWrite,   // writing, syncing or closing the temporary file failed
    // The new file could not take the kept copy's name, or, where the file system cannot trade
    // places, the file could not be kept under it; the file is as it was.
    kKeep,
    // The new file could not take the file's place; the file is as it was, and so is an earlier kept
    // copy where the file system can trade places (else the kept name holds the file's own bytes).
    // EEXIST: on a file system that cannot trade places, another program saved the file again each
    // time it was kept, and its last save stays.
    kCommit,
    kSync,  // the file is replaced and what it held kept, but the folder's entries are not on the disk
};

struct KeepingReplaceFailure {
    KeepingReplaceStep step;
    std::error_code error;
};

// Writes `bytes` to a new synced temporary file beside `target`, gives it the name `kept` (an
// earlier file there trades places with it and goes once the change is made), exchanges it with
// the target, syncs what came out and then the folder. Where the file system cannot exchange, the
// target's file takes the name `kept` (a second name of it, or a synced copy where the file system
// makes no links) and the new file is renamed over the target once the target is seen to be still
// that file; one saved there meanwhile is kept in its turn. Answers whether there was a target;
// without one, the new file takes the free name and `kept` is left alone.
Result<bool, KeepingReplaceFailure> atomic_replace_keeping_old(const std::filesystem::path& target,
                                                               const std::filesystem::path& kept,
                                                               std::string_view bytes);

}  // namespace tallowbox
