#pragma once
// The drive under a test's files mounted again, as a boot or a drive plugged in again does: the
// identities' file system reading (core/files/file_system_reading.h) presents the same files
// under another device number at each mount_again, and, for a drive that numbers its files afresh
// at each mount (FAT, exFAT, FUSE), under other inode numbers too, without birth time or
// generation.

#include <atomic>
#include <cstdint>

#include "core/files/file_system_reading.h"

namespace tallowbox::testing {

class RemountedDrive final : public FileSystemReading {
public:
    enum class Kind {
        kLastingId,    // ext4 or btrfs: a file system id from the drive's UUID, inode numbers kept
        kDeviceId,     // XFS: inode numbers, birth times and generations kept, the id only the device's
        kRenumbering,  // exFAT: nothing lasting but the files' content
    };

    explicit RemountedDrive(Kind kind) : kind_(kind), scoped_(*this) {}

    void mount_again() { mounts_.fetch_add(1); }

    Result<std::optional<NodeLook>, std::error_code> look(const std::filesystem::path& path,
                                                          Links links) const override;
    Result<std::optional<std::uint32_t>, std::error_code> generation(const std::filesystem::path& path, Links links,
                                                                     const NodeLook& seen) const override;
    FileSystemLasting lasting(const std::filesystem::path& path) const override;

private:
    std::uint64_t inode_salt() const;

    Kind kind_;
    std::atomic<int> mounts_ = 0;
    SystemFileSystemReading system_;
    ScopedFileSystemReading scoped_;
};

}  // namespace tallowbox::testing
