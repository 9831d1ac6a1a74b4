#pragma once
// An open file, and the one place where files are opened, read and written: each step asks the
// fault injector (core/files/fs_error.h) first, so tests can make any of them fail.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// How a file is opened for writing.
enum class WriteMode {
    kReplaceContent,          // created when missing, emptied otherwise
    kReplaceContentNoLink,    // the same, refusing a link in the final component
    kAppend,                  // created when missing, written at its end
    kReplaceExistingContent,  // must exist; emptied
    kCreateNew,               // created; fails with EEXIST when the name is taken
};

// Whether an open asks the fault injector for kOpen: a copy's and a sync's opens do not, since each
// is one step (kCopy, kSync), asked for by itself.
enum class OpenFaults { kAsk, kPartOfStep };

class FileHandle {
public:
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle();

    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return fd_; }
    // Gives up the descriptor to a caller that closes it itself.
    int release();

    // Up to buffer.size() bytes; 0 at the end of the file.
    Result<std::size_t, std::error_code> read_some(std::span<char> buffer);
    // Exactly out.size() bytes at `offset`; reaching the end first is an error.
    Result<void, std::error_code> read_at(std::uint64_t offset, std::span<std::byte> out) const;
    Result<std::uint64_t, std::error_code> size() const;
    Result<void, std::error_code> write_all(std::string_view bytes);
    // Flushes the content to the storage device.
    Result<void, std::error_code> sync();
    // Sets what was written on its way to the storage device without waiting for it, so that a wait
    // later (sync, or core/files/tree_sync.h) finds it written or under way rather than starting it
    // then. Where the file system cannot, nothing is done: the wait writes it.
    Result<void, std::error_code> start_write_back();
    // Closes now, reporting what close reports.
    Result<void, std::error_code> close();

private:
    friend Result<FileHandle, std::error_code> open_for_reading(const std::filesystem::path& file);
    friend Result<FileHandle, std::error_code> open_regular_for_reading(const std::filesystem::path& file,
                                                                        OpenFaults faults);
    friend Result<FileHandle, std::error_code> open_for_writing(const std::filesystem::path& file, WriteMode mode,
                                                                mode_t permissions, OpenFaults faults);
    FileHandle(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

Result<FileHandle, std::error_code> open_for_reading(const std::filesystem::path& file);
// The same for a regular file only, in one look-up of the path (following a link): a named pipe,
// socket, device or folder of that name is refused (not_a_regular_file()) without waiting on it.
Result<FileHandle, std::error_code> open_regular_for_reading(const std::filesystem::path& file,
                                                             OpenFaults faults = OpenFaults::kAsk);

// The refusal of open_regular_for_reading, told apart from every system error so that callers can
// name the file rather than blame the disk.
std::error_code not_a_regular_file();

Result<FileHandle, std::error_code> open_for_writing(const std::filesystem::path& file, WriteMode mode,
                                                     mode_t permissions = 0644, OpenFaults faults = OpenFaults::kAsk);

// Opens, writes `bytes` and closes (not through a temporary file).
Result<void, std::error_code> write_file(const std::filesystem::path& file, std::string_view bytes, WriteMode mode);

// Creates or truncates `file` and writes `bytes` in place, as the games and their tools expect.
inline Result<void, std::error_code> write_file_in_place(const std::filesystem::path& file, std::string_view bytes) {
    return write_file(file, bytes, WriteMode::kReplaceContent);
}

// Appends `bytes` to `file`, creating it when missing.
inline Result<void, std::error_code> append_to_file(const std::filesystem::path& file, std::string_view bytes) {
    return write_file(file, bytes, WriteMode::kAppend);
}

// Flushes a written (and closed) file's content to the storage device.
Result<void, std::error_code> sync_file(const std::filesystem::path& file);

// Flushes a folder's entries, so a rename, creation or removal in it survives a power cut. A failure
// is the caller's to answer: the step before it stands, but may not be on the disk.
Result<void, std::error_code> sync_folder(const std::filesystem::path& folder);

}  // namespace tallowbox
