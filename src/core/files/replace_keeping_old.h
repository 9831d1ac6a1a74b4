#pragma once
// Replacing a file while keeping what it held under a second name (a "previous" copy). The new file
// takes the kept copy's name first and then trades places with the file in one step, so the kept
// name ends holding exactly what came out of the file's place: the file as the caller read it, or
// one another program saved over it meanwhile (an editor's save by rename), never lost between a
// copy and a rename. A failure or a crash at any step leaves the file either old or new, never a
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
    kKeep,    // the new file could not take the kept copy's name; nothing changed
    // The new file could not take the file's place; the file and an earlier kept copy are as they
    // were. EEXIST: on a file system that cannot trade places, another program saved the file in
    // the moment between the two renames that stand in for it, and its file stays.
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
// target is renamed to `kept` and the new file into the free name, never over a file saved there
// in between. Answers whether there was a target; without one, the new file takes the free name and
// `kept` is left alone.
Result<bool, KeepingReplaceFailure> atomic_replace_keeping_old(const std::filesystem::path& target,
                                                               const std::filesystem::path& kept,
                                                               std::string_view bytes);

}  // namespace tallowbox
