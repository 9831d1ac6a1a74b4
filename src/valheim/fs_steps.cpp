/*
 * Wraps std::filesystem and POSIX calls so that failures come back as error codes. Steps that
 * change the disk, and the folder listing, ask the fault injector and return its error in place of
 * the real one; the three metadata checks turn an error into false. Both ways of writing a file
 * share one open, write and close routine and differ only in the open flag.
 */
#include "valheim/fs_steps.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/files/fs_error.h"
#include "core/text/utf8.h"

namespace tallowbox::valheim {

namespace fs = std::filesystem;

namespace {

// Call it straight after the failed system call, before another call can overwrite errno.
std::error_code last_error() { return {errno, std::generic_category()}; }

std::error_code write_with_flags(const fs::path& file, std::string_view bytes, int flags) {
    if (auto injected = injected_fs_error(FsStep::kOpen, file)) return injected;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) return last_error();
    // Asked only after the open, so with O_TRUNC an injected write fault leaves an emptied file,
    // as a real one could.
    std::error_code error = injected_fs_error(FsStep::kWrite, file);
    while (!error && !bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write that wrote nothing is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = last_error();
        } else {
            // A write may take fewer bytes than asked: if 4 of 10 are written, the next round
            // sends the remaining 6.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Runs after every successful open, so the descriptor is not leaked. A close error is reported
    // only if no earlier error would be hidden by it.
    if (::close(fd) != 0 && !error) error = last_error();
    return error;
}

}  // namespace

bool status_readable(const fs::path& path) {
    std::error_code error;
    auto status = fs::status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_plain_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::error_code create_folders(const fs::path& path) {
    if (auto injected = injected_fs_error(FsStep::kCreateDir, path)) return injected;
    std::error_code error;
    fs::create_directories(path, error);
    // Makes sure success means a folder is there, even if the library reports no error for an
    // existing file at this path.
    if (!error && !is_folder(path)) error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

std::error_code remove_tree(const fs::path& path) {
    if (auto injected = injected_fs_error(FsStep::kRemove, path)) return injected;
    std::error_code error;
    // A path that does not exist is no error, so removal can be repeated.
    fs::remove_all(path, error);
    return error;
}

std::error_code rename_path(const fs::path& from, const fs::path& to) {
    // Both ends are offered to the injector, target first, so a fault set on either path stops the
    // rename.
    if (auto injected = injected_fs_error(FsStep::kRename, to)) return injected;
    if (auto injected = injected_fs_error(FsStep::kRename, from)) return injected;
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}

std::error_code copy_file_replacing(const fs::path& from, const fs::path& to) {
    if (auto injected = injected_fs_error(FsStep::kCopy, to)) return injected;
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return error;
}

std::error_code write_file_in_place(const fs::path& file, std::string_view bytes) {
    return write_with_flags(file, bytes, O_TRUNC);
}

std::error_code append_to_file(const fs::path& file, std::string_view bytes) {
    return write_with_flags(file, bytes, O_APPEND);
}

Result<std::vector<ListedEntry>, std::error_code> list_folder(const fs::path& folder) {
    if (auto injected = injected_fs_error(FsStep::kList, folder)) return fail(injected);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return fail(error);
    std::vector<ListedEntry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const auto& path = it->path();
        // Open entries through path: the lossy name may differ from the real file name when that
        // is not valid UTF-8.
        entries.push_back({path, utf8_lossy(path.filename().native())});
    }
    return entries;
}

}  // namespace tallowbox::valheim
