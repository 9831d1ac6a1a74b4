#pragma once
// What an identity (core/files/entry_identity.h) reads of a file or folder and of the file system
// it lies on, behind one seam, so a test can present the same drive mounted again under another
// device number, or a drive that numbers its files afresh at each mount.

#include <sys/types.h>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

struct TimeMark {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    auto operator<=>(const TimeMark&) const = default;
};

enum class Links { kNotFollowed, kFollowed };

enum class NodeType { kFolder, kRegular, kOther };

// One status look.
struct NodeLook {
    dev_t device = 0;
    ino_t inode = 0;
    NodeType type = NodeType::kOther;
    std::optional<TimeMark> born;
    std::uint64_t size = 0;
    TimeMark modified;
};

// What the file system under a path keeps across a remount.
struct FileSystemLasting {
    // Its own id (statfs f_fsid) where that is taken from what the drive holds (a UUID), not from the
    // device number it is mounted under this time; none otherwise.
    std::optional<std::uint64_t> id;
    // Whether a file keeps its inode number from one mount to the next.
    bool numbers_last = true;
};

class FileSystemReading {
public:
    virtual ~FileSystemReading() = default;
    // None when nothing stands at the path; an error when it cannot be examined.
    virtual Result<std::optional<NodeLook>, std::error_code> look(const std::filesystem::path& path,
                                                                  Links links) const = 0;
    // The generation of the folder or regular file at `path`, none where the file system keeps none;
    // an error also when what is there now is not `seen` (put there since the look).
    virtual Result<std::optional<std::uint32_t>, std::error_code> generation(const std::filesystem::path& path,
                                                                             Links links,
                                                                             const NodeLook& seen) const = 0;
    virtual FileSystemLasting lasting(const std::filesystem::path& path) const = 0;
};

// statx, FS_IOC_GETVERSION and statfs.
class SystemFileSystemReading final : public FileSystemReading {
public:
    Result<std::optional<NodeLook>, std::error_code> look(const std::filesystem::path& path,
                                                          Links links) const override;
    Result<std::optional<std::uint32_t>, std::error_code> generation(const std::filesystem::path& path, Links links,
                                                                     const NodeLook& seen) const override;
    FileSystemLasting lasting(const std::filesystem::path& path) const override;
};

// What is read now: the system's, or a test's while a ScopedFileSystemReading lives.
const FileSystemReading& file_system_reading();

class ScopedFileSystemReading {
public:
    explicit ScopedFileSystemReading(const FileSystemReading& replacement);
    ~ScopedFileSystemReading();
    ScopedFileSystemReading(const ScopedFileSystemReading&) = delete;
    ScopedFileSystemReading& operator=(const ScopedFileSystemReading&) = delete;

private:
    const FileSystemReading* saved_;
};

}  // namespace tallowbox
