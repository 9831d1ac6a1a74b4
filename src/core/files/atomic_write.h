#pragma once
// Replacing a file so that a failure at any step leaves the previous file untouched.

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/result.h"

namespace tallowbox {

// The step at which a replacement failed, for callers that report each step in its own words.
enum class AtomicReplaceStep {
    kCreate,  // the temporary file could not be created
    kWrite,   // writing, syncing or closing the temporary file failed
    kCommit,  // the rename over the target failed
};

struct AtomicReplaceFailure {
    AtomicReplaceStep step;
    std::error_code error;
};

// Who may read the new file: everyone (0644), or its owner only (0600) for files holding secrets.
enum class FileAccess { kShared, kOwnerOnly };

// A replacement whose temporary file is written and synced but not yet renamed, for a caller that
// decides between the two steps. Dropped without commit_replacement or release, it removes the
// temporary file.
class PreparedReplacement {
public:
    PreparedReplacement(std::filesystem::path target, std::filesystem::path temporary);
    PreparedReplacement(PreparedReplacement&& other) noexcept;
    PreparedReplacement& operator=(PreparedReplacement&&) = delete;
    PreparedReplacement(const PreparedReplacement&) = delete;
    ~PreparedReplacement();
    // Hands the temporary file on to a caller that records it and renames or removes it itself.
    std::filesystem::path release() { return std::exchange(temporary_, {}); }

private:
    friend Result<void, AtomicReplaceFailure> commit_replacement(PreparedReplacement replacement);
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty once renamed or handed on
};

// The create and write steps of atomic_replace_by_step.
Result<PreparedReplacement, AtomicReplaceFailure> prepare_replacement(const std::filesystem::path& target,
                                                                      std::string_view bytes,
                                                                      FileAccess access = FileAccess::kShared);

// The commit step: the rename over the target, then a sync of the folder. Where only that sync
// fails, the target is replaced and the error an unsynced_change (core/files/unsynced_change.h).
Result<void, AtomicReplaceFailure> commit_replacement(PreparedReplacement replacement);

// Writes `bytes` to a new temporary file (core/files/new_names.h) in the target's folder
// (created exclusively), syncs it, renames it over the target and syncs the folder, telling which
// step failed. The temporary file is removed on any failure.
Result<void, AtomicReplaceFailure> atomic_replace_by_step(const std::filesystem::path& target, std::string_view bytes,
                                                          FileAccess access = FileAccess::kShared);

}  // namespace tallowbox
