/*
 * Wraps the file system calls that put a finished file in place, giving each failure back as an
 * error code. A caller creates the temporary file, writes and syncs it, renames it over the final
 * name and then marks the guard committed; until that mark, the guard's destructor deletes the
 * file.
 */
#include "runtime/files/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/fs_error.h"
#include "core/ids.h"

namespace tallowbox::runtime {

Result<std::filesystem::path, std::error_code> create_temp_file(const std::filesystem::path& folder) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto candidate = folder / (".tmp" + random_alphanumeric(6));
        if (auto injected = injected_fs_error(FsStep::kOpen, candidate)) return fail(injected);
        // O_EXCL makes the open fail when the name exists, so two callers cannot both get the same
        // file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a name clash is worth another random name; a missing folder, for one, would fail
        // all 16 times.
        if (errno != EEXIST) return fail(last_error());
    }
    return fail(std::make_error_code(std::errc::file_exists));
}

TempFileGuard::~TempFileGuard() {
    if (file_.empty()) return;
    // A destructor has no way to report a failed removal, so the error is dropped.
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
}

Result<void, std::error_code> sync_file(const std::filesystem::path& file) {
    if (auto injected = injected_fs_error(FsStep::kSync, file)) return fail(injected);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_error());
    int synced = ::fsync(fd);
    // The error is taken before the close, which may overwrite errno.
    std::error_code error = synced == 0 ? std::error_code() : last_error();
    ::close(fd);
    if (error) return fail(error);
    return {};
}

Result<void, std::error_code> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto injected = injected_fs_error(FsStep::kRename, to)) return fail(injected);
    // rename cannot cross file systems, hence temporary files in the final file's folder.
    if (std::rename(from.c_str(), to.c_str()) != 0) return fail(last_error());
    return {};
}

Result<void, std::error_code> create_folders(const std::filesystem::path& folder) {
    if (auto injected = injected_fs_error(FsStep::kCreateDir, folder)) return fail(injected);
    std::error_code error;
    // The returned bool is also false for a folder that already exists, so only `error` tells a
    // failure.
    std::filesystem::create_directories(folder, error);
    if (error) return fail(error);
    return {};
}

}  // namespace tallowbox::runtime
