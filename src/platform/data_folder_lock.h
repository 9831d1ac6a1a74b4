#pragma once
// One writer per data folder. Each process that writes into the data folder holds an exclusive
// flock on a file there for as long as it runs; a second copy on the same folder is refused before
// it settles or sweeps anything the first has under way. The kernel drops the lock when its holder
// ends however it ends, so a killed copy never blocks the next start. The file is opened
// close-on-exec: Steam, the game or an installer started from here never inherit the lock and keep
// it past this process.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::platform {

// The lock file's name in the data folder. It stays there, empty; removing it would let a later
// copy lock a new file while this one holds the old.
inline constexpr std::string_view kDataFolderLockName = "tallowbox.lock";

class DataFolderLock {
public:
    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&& other) noexcept;

    bool held() const { return fd_ >= 0; }

private:
    friend Result<DataFolderLock, std::string> lock_data_folder(const std::filesystem::path& data_dir);
    explicit DataFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Takes the lock of `data_dir` (which must exist) without waiting. The error is one line for the
// person who started the program: another copy holds the folder, or the file cannot be opened.
Result<DataFolderLock, std::string> lock_data_folder(const std::filesystem::path& data_dir);

}  // namespace tallowbox::platform
