/*
 * Replaces a file in two halves joined by a move-only object that holds the temporary file's path.
 * prepare_replacement fills that file beside the target, and commit_replacement takes the object
 * by value and renames the file into place. While temporary_ is non-empty the destructor deletes
 * the file, so early returns need no cleanup of their own.
 */
#include "core/files/atomic_write.h"

#include <utility>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"
#include "core/files/unsynced_change.h"

namespace tallowbox {
namespace {

std::filesystem::path folder_of(const std::filesystem::path& target) {
    // A bare name such as notes.txt has an empty parent, so the current folder stands in for it.
    auto folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

PreparedReplacement::PreparedReplacement(std::filesystem::path target, std::filesystem::path temporary)
    : target_(std::move(target)), temporary_(std::move(temporary)) {}

// std::exchange leaves the source's path surely empty, so a moved-from object cannot delete the
// file its successor now holds.
PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})) {}

PreparedReplacement::~PreparedReplacement() {
    if (temporary_.empty()) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

Result<PreparedReplacement, AtomicReplaceFailure> prepare_replacement(const std::filesystem::path& target,
                                                                      std::string_view bytes, FileAccess access) {
    auto file = create_temporary_file(folder_of(target), access == FileAccess::kOwnerOnly ? 0600 : 0644);
    if (!file) return fail(AtomicReplaceFailure{AtomicReplaceStep::kCreate, file.error()});
    // Takes charge before the first write, so a failed step below removes the file on return.
    PreparedReplacement prepared(target, file->path());
    auto failed = [](std::error_code error) { return fail(AtomicReplaceFailure{AtomicReplaceStep::kWrite, error}); };

    if (auto written = file->write_all(bytes); !written) return failed(written.error());
    // The bytes must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (auto synced = file->sync(); !synced) return failed(synced.error());
    if (auto closed = file->close(); !closed) return failed(closed.error());
    return prepared;
}

Result<void, AtomicReplaceFailure> commit_replacement(PreparedReplacement replacement) {
    const auto& target = replacement.target_;
    if (auto renamed = rename_path(replacement.temporary_, target); !renamed) {
        return fail(AtomicReplaceFailure{AtomicReplaceStep::kCommit, renamed.error()});
    }
    // The rename has used up this name, so even if the folder sync fails the destructor has
    // nothing to remove.
    replacement.temporary_.clear();
    if (auto synced = sync_folder(folder_of(target)); !synced) {
        return fail(AtomicReplaceFailure{AtomicReplaceStep::kCommit, unsynced_change(synced.error())});
    }
    return {};
}

Result<void, AtomicReplaceFailure> atomic_replace_by_step(const std::filesystem::path& target, std::string_view bytes,
                                                          FileAccess access) {
    auto prepared = prepare_replacement(target, bytes, access);
    if (!prepared) return fail(prepared.error());
    return commit_replacement(std::move(prepared).value());
}

}  // namespace tallowbox
