#include "core/files/file_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/files/file_copy.h"
#include "core/files/file_handle.h"
#include "core/files/fs_error.h"
#include "core/files/new_names.h"
#include "core/files/unsynced_change.h"
#include "core/text/utf8.h"

namespace tallowbox {

namespace fs = std::filesystem;

bool status_readable(const fs::path& path) {
    std::error_code error;
    auto status = fs::status(path, error);
    return !error && status.type() != fs::file_type::not_found;
}

bool stands_at(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool is_plain_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool is_executable_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0111) != 0;
}

Result<void, std::error_code> create_folders(const fs::path& path) {
    if (auto injected = injected_fs_error(FsStep::kCreateDir, path)) return fail(injected);
    std::error_code error;
    fs::create_directories(path, error);
    if (error) return fail(error);
    if (!is_folder(path)) return fail(std::make_error_code(std::errc::not_a_directory));
    return {};
}

Result<void, std::error_code> remove_tree(const fs::path& path) {
    if (auto injected = injected_fs_error(FsStep::kRemove, path)) return fail(injected);
    std::error_code error;
    fs::remove_all(path, error);
    if (error) return fail(error);
    return {};
}

Result<void, std::error_code> remove_own_tree(const fs::path& path) {
    auto removed = remove_tree(path);
    if (removed || classify_fs_error(removed.error()) != FsErrorKind::kPermissionDenied) return removed;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(path, error))) return removed;
    // Each folder before the walk enters it, so that it can be listed.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        std::error_code look;
        if (it->is_directory(look) && !it->is_symlink(look)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, look);
        }
    }
    return remove_tree(path);
}

Result<bool, std::error_code> remove_file(const fs::path& file) {
    if (auto injected = injected_fs_error(FsStep::kRemove, file)) return fail(injected);
    std::error_code error;
    bool removed = fs::remove(file, error);
    if (error) return fail(error);
    return removed;
}

Result<void, std::error_code> rename_path(const fs::path& from, const fs::path& to) {
    if (auto injected = injected_fs_error(FsStep::kRename, to)) return fail(injected);
    if (auto injected = injected_fs_error(FsStep::kRename, from)) return fail(injected);
    std::error_code error;
    fs::rename(from, to, error);
    if (error) return fail(error);
    return {};
}

Result<void, std::error_code> rename_without_replacing(const fs::path& from, const fs::path& to) {
    if (auto injected = injected_fs_error(FsStep::kRename, to)) return fail(injected);
    if (auto injected = injected_fs_error(FsStep::kRename, from)) return fail(injected);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    auto error = last_error();
    if (error != std::errc::invalid_argument && error != std::errc::function_not_supported) return fail(error);
    // A file system without the flag (a FUSE drive: NTFS, exFAT). A file takes the name by a link, which
    // fails where the name is taken, then leaves its old one: a kill between the two leaves both names
    // to one file. A folder cannot be linked, nor a file where the drive makes no links (or none now:
    // a full disk): they take the name after a look, and only what takes it in the moment between the
    // two is replaced.
    if (fs::symlink_status(from, error).type() == fs::file_type::regular) {
        auto linking = injected_fs_error(FsStep::kLink, to);
        if (!linking && ::link(from.c_str(), to.c_str()) == 0) {
            if (auto removed = remove_file(from); !removed) return fail(removed.error());
            return {};
        }
        if (!linking) linking = last_error();
        if (linking == std::errc::file_exists) return fail(linking);
    }
    std::error_code look;
    if (fs::symlink_status(to, look).type() != fs::file_type::not_found) {
        return fail(std::make_error_code(std::errc::file_exists));
    }
    return rename_path(from, to);
}

Result<void, std::error_code> exchange_paths(const fs::path& a, const fs::path& b) {
    if (auto injected = injected_fs_error(FsStep::kRename, b)) return fail(injected);
    if (auto injected = injected_fs_error(FsStep::kRename, a)) return fail(injected);
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return fail(last_error());
    return {};
}

bool exchange_unavailable(const std::error_code& error) {
    return error == std::errc::invalid_argument || error == std::errc::function_not_supported ||
           error == std::errc::operation_not_supported;
}

bool link_unavailable(const std::error_code& error) {
    return error == std::errc::operation_not_permitted || error == std::errc::too_many_links ||
           error == std::errc::cross_device_link || error == std::errc::operation_not_supported ||
           error == std::errc::function_not_supported;
}

namespace {

fs::path folder_beside(const fs::path& file) {
    auto folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

// A written (and closed) temporary file renamed over `target`; removed when any step before the
// rename fails. The bits are set before the rename, so the name never shows others. `synced`: the
// file is on the disk before the rename, and the rename before the answer.
Result<void, std::error_code> rename_into_place(const fs::path& temporary, const fs::path& target, bool synced,
                                                std::optional<mode_t> permissions) {
    TemporaryGuard guard(temporary);
    if (permissions && ::chmod(temporary.c_str(), *permissions) != 0) return fail(last_error());
    if (synced) {
        if (auto flushed = sync_file(temporary); !flushed) return flushed;
    }
    if (auto renamed = rename_path(temporary, target); !renamed) return renamed;
    guard.keep();
    // The new name on the disk too before the answer: a power cut would bring the old file back.
    if (synced) {
        if (auto named = sync_folder(folder_beside(target)); !named) return fail(unsynced_change(named.error()));
    }
    return {};
}

}  // namespace

Result<void, std::error_code> copy_file_replacing(const fs::path& from, const fs::path& to, bool synced,
                                                  std::optional<mode_t> permissions) {
    if (auto injected = injected_fs_error(FsStep::kCopy, to)) return fail(injected);
    auto copy = copy_to_temporary_file(from, folder_beside(to));
    if (!copy) return fail(copy.error());
    return rename_into_place(*copy, to, synced, permissions);
}

Result<void, std::error_code> copy_file_into_staged_folder(const fs::path& from, const fs::path& to) {
    if (auto injected = injected_fs_error(FsStep::kCopy, to)) return fail(injected);
    auto copied = copy_file_to_new_name(from, to);
    if (copied || copied.error() != std::errc::file_exists) return copied;
    // Something stands there, maybe the live folder's own file by a second link: never written into.
    return copy_file_replacing(from, to, false, std::nullopt);
}

Result<void, std::error_code> write_file_replacing(const fs::path& file, std::string_view bytes, bool synced,
                                                   std::optional<mode_t> permissions) {
    auto temporary = create_temporary_file(folder_beside(file));
    if (!temporary) return fail(temporary.error());
    const auto path = temporary->path();
    auto written = temporary->write_all(bytes);
    if (written) written = temporary->close();
    if (!written) {
        std::error_code ignored;
        fs::remove(path, ignored);
        return written;
    }
    return rename_into_place(path, file, synced, permissions);
}

Result<void, std::error_code> write_file_into_staged_folder(const fs::path& file, std::string_view bytes,
                                                            mode_t permissions) {
    auto opened = open_for_writing(file, WriteMode::kCreateNew, permissions);
    if (!opened) {
        if (opened.error() != std::errc::file_exists) return fail(opened.error());
        // Maybe the live folder's own file by a second link: never written into.
        return write_file_replacing(file, bytes, false, permissions);
    }
    // The bits asked, whatever the umask.
    std::error_code error;
    if (::fchmod(opened->descriptor(), permissions) != 0) error = last_error();
    if (!error) {
        if (auto written = opened->write_all(bytes); !written) error = written.error();
    }
    if (auto closed = opened->close(); !error && !closed) error = closed.error();
    if (!error) return {};
    std::error_code ignored;
    fs::remove(file, ignored);
    return fail(error);
}

Result<std::vector<fs::directory_entry>, std::error_code> list_folder_entries(const fs::path& folder) {
    if (auto injected = injected_fs_error(FsStep::kList, folder)) return fail(injected);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return fail(error);
    std::vector<fs::directory_entry> entries;
    for (; it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
    // A read of the folder that fails ends the walk as its end does: what came is not all of it.
    if (error) return fail(error);
    if (auto injected = injected_fs_error(FsStep::kList, folder)) return fail(injected);
    return entries;
}

Result<std::vector<ListedEntry>, std::error_code> list_folder(const fs::path& folder) {
    auto entries = list_folder_entries(folder);
    if (!entries) return fail(entries.error());
    std::vector<ListedEntry> listed;
    listed.reserve(entries->size());
    for (const auto& entry : *entries) {
        const auto& path = entry.path();
        listed.push_back({path, utf8_lossy(path.filename().native())});
    }
    return listed;
}

}  // namespace tallowbox
