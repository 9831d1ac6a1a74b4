#include "core/files/file_system_reading.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// The file systems that keep a file's inode number from one mount to the next, and whether their
// statfs id is taken from the drive's UUID (ext2/3/4, btrfs) rather than from the device number
// (XFS, F2FS) or nothing (tmpfs, whose files do not outlast it anyway). Any other keeps nothing a
// record can lean on: the FAT and exFAT drivers make inode numbers up at each mount, and FUSE (exFAT,
// ntfs-3g) hands out whatever its driver chooses, so content decides there.
struct LastingKind {
    unsigned long magic;
    bool id_from_drive;
};
constexpr LastingKind kNumbersLast[] = {
    {EXT4_SUPER_MAGIC, true},  {BTRFS_SUPER_MAGIC, true}, {XFS_SUPER_MAGIC, false},
    {F2FS_SUPER_MAGIC, false}, {TMPFS_MAGIC, false},
};

bool nothing_there(int error) { return error == ENOENT || error == ENOTDIR; }

// Errors that say the file system keeps no generation.
bool no_generation_kept(int error) {
    return error == ENOTTY || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

TimeMark time_mark(const statx_timestamp& time) { return {time.tv_sec, time.tv_nsec}; }

std::atomic<const FileSystemReading*>& replaced_reading() {
    static std::atomic<const FileSystemReading*> replaced{nullptr};
    return replaced;
}

}  // namespace

Result<std::optional<NodeLook>, std::error_code> SystemFileSystemReading::look(const fs::path& path,
                                                                               Links links) const {
    struct statx info {};
    const int flags = AT_STATX_SYNC_AS_STAT | (links == Links::kNotFollowed ? AT_SYMLINK_NOFOLLOW : 0);
    if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        if (nothing_there(errno)) return std::optional<NodeLook>{};
        return fail(last_error());
    }
    NodeLook seen;
    seen.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    seen.inode = info.stx_ino;
    seen.type = S_ISDIR(info.stx_mode)   ? NodeType::kFolder
                : S_ISREG(info.stx_mode) ? NodeType::kRegular
                                         : NodeType::kOther;
    if ((info.stx_mask & STATX_BTIME) != 0) seen.born = time_mark(info.stx_btime);
    seen.size = info.stx_size;
    seen.modified = time_mark(info.stx_mtime);
    return std::optional<NodeLook>{seen};
}

Result<std::optional<std::uint32_t>, std::error_code> SystemFileSystemReading::generation(const fs::path& path,
                                                                                          Links links,
                                                                                          const NodeLook& seen) const {
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (seen.type == NodeType::kFolder ? O_DIRECTORY : 0);
    if (links == Links::kNotFollowed) flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return fail(last_error());
    struct stat opened {};
    int generation = 0;
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.device && opened.st_ino == seen.inode;
    const int asked = same ? ::ioctl(fd, FS_IOC_GETVERSION, &generation) : 0;
    const int error = errno;
    ::close(fd);
    if (!same) return fail(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (asked != 0) {
        if (no_generation_kept(error)) return std::optional<std::uint32_t>{};
        return fail(std::error_code(error, std::generic_category()));
    }
    return std::optional<std::uint32_t>{static_cast<std::uint32_t>(generation)};
}

FileSystemLasting SystemFileSystemReading::lasting(const fs::path& path) const {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return {std::nullopt, false};
    const auto magic = static_cast<unsigned long>(info.f_type);
    const auto* kind = std::ranges::find(kNumbersLast, magic, &LastingKind::magic);
    if (kind == std::end(kNumbersLast)) return {std::nullopt, false};
    if (!kind->id_from_drive) return {std::nullopt, true};
    const auto low = static_cast<std::uint32_t>(info.f_fsid.__val[0]);
    const auto high = static_cast<std::uint32_t>(info.f_fsid.__val[1]);
    const std::uint64_t id = (static_cast<std::uint64_t>(high) << 32) | low;
    return {id == 0 ? std::nullopt : std::optional<std::uint64_t>(id), true};
}

const FileSystemReading& file_system_reading() {
    static const SystemFileSystemReading system;
    const auto* replaced = replaced_reading().load(std::memory_order_acquire);
    return replaced ? *replaced : system;
}

ScopedFileSystemReading::ScopedFileSystemReading(const FileSystemReading& replacement)
    : saved_(replaced_reading().exchange(&replacement, std::memory_order_acq_rel)) {}

ScopedFileSystemReading::~ScopedFileSystemReading() { replaced_reading().store(saved_, std::memory_order_release); }

}  // namespace tallowbox
