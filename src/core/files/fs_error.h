#pragma once
// File-system failures as the command bodies tell them apart, and a way for tests to make any
// of our file steps fail (tests run as root, where permission bits stop nothing).

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

enum class FsErrorKind { kNotFound, kPermissionDenied, kOther };

FsErrorKind classify_fs_error(const std::error_code& error);

// errno as an error code, right after a failed POSIX call.
inline std::error_code last_error() { return {errno, std::generic_category()}; }

// kSync: a file's content waited for on the disk; kSyncFolder: a folder's entries; kSyncDrive: everything
// written to a drive; kStartWriteBack: a file's content set on its way to the disk, not waited for.
// kList: a folder's listing, asked as it opens and again as its last entry is read, so a test lets
// the first through to fail the reading.
enum class FsStep {
    kOpen,
    kRead,
    kWrite,
    kSync,
    kRename,
    kCreateDir,
    kList,
    kRemove,
    kCopy,
    kLink,
    kSyncFolder,
    kSyncDrive,
    kStartWriteBack,
};

// The error a test armed for this step on this path (or on a folder above it), or none.
// Every file helper asks before it acts.
std::error_code injected_fs_error(FsStep step, const std::filesystem::path& path);

// The canonical form of `path` (links resolved, must exist), or why it could not be had. An armed
// kOpen fault on the path counts as the failure.
Result<std::filesystem::path, std::error_code> canonical_path(const std::filesystem::path& path);

// Arms an error for a step on every path at or under `scope` (all paths when empty) while alive;
// with `passes`, the first that many such steps go through and the ones after fail, so a test can
// make each step of a sequence fail in turn.
class ScopedFsFault {
public:
    ScopedFsFault(FsStep step, std::filesystem::path scope, std::errc error, int passes = 0);
    ~ScopedFsFault();
    ScopedFsFault(const ScopedFsFault&) = delete;
    ScopedFsFault& operator=(const ScopedFsFault&) = delete;

private:
    int id_;
};

// For tests: a function every file step calls first while it is set (none: `nullptr`), so a test
// can end the process at a chosen step, as a kill there would.
using FsStepWatch = void (*)(FsStep step, const std::filesystem::path& path);
void watch_fs_steps(FsStepWatch watch);

}  // namespace tallowbox
