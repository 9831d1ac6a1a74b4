/*
 * Wraps POSIX descriptors in a handle that owns one at a time, and turns failed system calls into
 * error codes. The open functions build a handle, its methods read, write or flush through it, and
 * the descriptor is closed by close() or the destructor unless release() gave it up. Most steps
 * first ask injected_fs_error, so an injected fault returns before the system call it stands for.
 * write_file and sync_file chain these pieces for a whole path, while sync_folder works on a bare
 * descriptor.
 */
#include "core/files/file_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

// Indexed by WriteMode.
constexpr std::array<int, 5> kWriteFlags = {
    O_CREAT | O_TRUNC, O_CREAT | O_TRUNC | O_NOFOLLOW, O_CREAT | O_APPEND, O_TRUNC, O_CREAT | O_EXCL,
};

// Keeps the default error condition, so its code compares equal to no std::errc value and cannot
// be mistaken for a system error.
class FileKindCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "file kind"; }
    std::string message(int) const override { return "not a regular file"; }
};

const FileKindCategory kFileKindCategory;

// With anything but kAsk the open raises no fault of its own: it counts within a step the caller
// asks for itself, as open_source does with kRead.
std::error_code asked_fault(OpenFaults faults, const std::filesystem::path& file) {
    return faults == OpenFaults::kAsk ? injected_fs_error(FsStep::kOpen, file) : std::error_code();
}

}  // namespace

// The value is 1 because an error_code of 0 tests as no error.
std::error_code not_a_regular_file() { return {1, kFileKindCategory}; }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller must close the returned descriptor; the handle holds -1 from here on.
int FileHandle::release() { return std::exchange(fd_, -1); }

// May return fewer bytes than the buffer holds; 0 for a non-empty buffer means the end of the
// file.
Result<std::size_t, std::error_code> FileHandle::read_some(std::span<char> buffer) {
    if (auto injected = injected_fs_error(FsStep::kRead, path_)) return fail(injected);
    for (;;) {
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return fail(last_error());
    }
}

// Fills all of `out` or fails, and leaves the file position that read_some uses alone. Asking for
// 10 bytes at offset 95 of a 100-byte file gets 5, then 0 at offset 100, and so an io_error.
Result<void, std::error_code> FileHandle::read_at(std::uint64_t offset, std::span<std::byte> out) const {
    if (auto injected = injected_fs_error(FsStep::kRead, path_)) return fail(injected);
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(last_error());
        if (n == 0) return fail(std::make_error_code(std::errc::io_error));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<std::uint64_t, std::error_code> FileHandle::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return fail(last_error());
    return static_cast<std::uint64_t>(info.st_size);
}

// A write may take only part of the bytes, so the rest is offered again. After a failure, what was
// already taken stays in the file.
Result<void, std::error_code> FileHandle::write_all(std::string_view bytes) {
    if (auto injected = injected_fs_error(FsStep::kWrite, path_)) return fail(injected);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(last_error());
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

Result<void, std::error_code> FileHandle::sync() {
    if (auto injected = injected_fs_error(FsStep::kSync, path_)) return fail(injected);
    if (::fsync(fd_) != 0) return fail(last_error());
    return {};
}

// Offset 0 with length 0 covers the whole file. This only starts the writing and flushes neither
// metadata nor the drive's cache, so lasting storage still needs sync().
Result<void, std::error_code> FileHandle::start_write_back() {
    if (auto injected = injected_fs_error(FsStep::kStartWriteBack, path_)) return fail(injected);
    if (::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return {};
    auto error = last_error();
    // A file system, or a kind of file, that cannot: the wait that follows writes it all.
    if (error == std::errc::invalid_argument || error == std::errc::function_not_supported ||
        error == std::errc::operation_not_supported || error == std::errc::invalid_seek) {
        return {};
    }
    return fail(error);
}

Result<void, std::error_code> FileHandle::close() {
    // The number is given up before the result is known: Linux frees it even when close fails, and
    // a second close could hit a descriptor another thread has just opened.
    if (::close(std::exchange(fd_, -1)) != 0) return fail(last_error());
    return {};
}

Result<FileHandle, std::error_code> open_for_reading(const std::filesystem::path& file) {
    if (auto injected = injected_fs_error(FsStep::kOpen, file)) return fail(injected);
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_error());
    return FileHandle(fd, file);
}

// Opening a named pipe for reading would otherwise wait for a writer; O_NONBLOCK lets the open
// return so the kind can be checked.
Result<FileHandle, std::error_code> open_regular_for_reading(const std::filesystem::path& file, OpenFaults faults) {
    if (auto injected = asked_fault(faults, file)) return fail(injected);
    // Reads of a regular file never wait, so the flag changes nothing once the kind is known.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A socket, or a device no driver serves, cannot be opened at all.
        auto error = last_error();
        struct stat info {};
        const bool nothing_serves = error == std::errc::no_such_device_or_address || error == std::errc::no_such_device;
        if (nothing_serves && ::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return fail(not_a_regular_file());
        }
        return fail(error);
    }
    // The handle takes the descriptor before the checks, so both early returns below close it.
    FileHandle handle(fd, file);
    struct stat info {};
    // Asks the open descriptor, not the path, so the answer holds even if the name is replaced
    // meanwhile.
    if (::fstat(fd, &info) != 0) return fail(last_error());
    if (!S_ISREG(info.st_mode)) return fail(not_a_regular_file());
    return handle;
}

Result<FileHandle, std::error_code> open_for_writing(const std::filesystem::path& file, WriteMode mode,
                                                     mode_t permissions, OpenFaults faults) {
    if (auto injected = asked_fault(faults, file)) return fail(injected);
    // The mode's number picks the entry, so kWriteFlags must keep the order of WriteMode.
    // `permissions` matters only when the open creates the file, and the umask narrows it.
    int flags = O_WRONLY | O_CLOEXEC | kWriteFlags[static_cast<std::size_t>(mode)];
    int fd = ::open(file.c_str(), flags, permissions);
    if (fd < 0) return fail(last_error());
    return FileHandle(fd, file);
}

Result<void, std::error_code> write_file(const std::filesystem::path& file, std::string_view bytes, WriteMode mode) {
    auto opened = open_for_writing(file, mode);
    if (!opened) return fail(opened.error());
    auto written = opened->write_all(bytes);
    // Closed even after a failed write, whose error then takes precedence. Nothing is synced here.
    auto closed = opened->close();
    if (!written) return written;
    return closed;
}

Result<void, std::error_code> sync_file(const std::filesystem::path& file) {
    // One step, as a folder's sync is, whichever thread of a tree's wait takes it.
    auto opened = open_regular_for_reading(file, OpenFaults::kPartOfStep);
    if (!opened) return fail(opened.error());
    return opened->sync();
}

Result<void, std::error_code> sync_folder(const std::filesystem::path& folder) {
    if (auto injected = injected_fs_error(FsStep::kSyncFolder, folder)) return fail(injected);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail(last_error());
    const bool synced = ::fsync(dir) == 0;
    // Read before close, which may overwrite errno; it means something only when the sync failed.
    auto error = last_error();
    ::close(dir);
    if (!synced) return fail(error);
    return {};
}

}  // namespace tallowbox
