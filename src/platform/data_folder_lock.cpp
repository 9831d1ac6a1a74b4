/*
 * Ties an exclusive flock to the lifetime of a movable object that owns the open descriptor, so
 * closing the descriptor gives up the lock.
 */
#include "platform/data_folder_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tallowbox::platform {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so its destructor does not close the descriptor now owned here.
DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is released before the other is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Result<DataFolderLock, std::string> lock_data_folder(const std::filesystem::path& data_dir) {
    const auto path = data_dir / kDataFolderLockName;
    // O_NOFOLLOW makes the open fail if the lock's name is a symbolic link.
    DataFolderLock lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.held()) return fail("cannot open " + path.string() + ": " + std::strerror(errno));
    if (::flock(lock.fd_, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EWOULDBLOCK) {
        return fail("another copy of Tallowbox is already using the data folder " + data_dir.string() +
                    "; close it, then start again");
    }
    return fail("cannot lock " + path.string() + ": " + std::strerror(errno));
}

}  // namespace tallowbox::platform
