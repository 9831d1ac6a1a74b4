#pragma once
// Waiting until what a change wrote below a few folders is on the disk, before the change shows it
// under a name someone relies on: a journaling file system commits a rename at once but writes a
// new file's content only when it writes it back, up to minutes later, so a power cut in between
// leaves the names standing and the files empty. Copies set each file on its way as they write it
// (FileHandle::start_write_back), so the wait costs what the disk still has to do.

#include <cstddef>
#include <filesystem>
#include <span>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// Up to this many files and folders on one drive, a change waits for each of them itself.
inline constexpr std::size_t kEntriesWaitedForEachOnADrive = 128;

// Every file and folder below each of `folders`, the folders themselves and their names in the
// folders above them reach the disk. A change waits for its own: each file (kSync) and each
// folder (kSyncFolder) is synced, on a few threads, and nothing another program left pending on
// the same drive (a game's download beside the program, gigabytes) is waited for. Where the trees
// on a drive hold more than kEntriesWaitedForEachOnADrive entries and the file system's own sync of
// a drive writes every file and folder of it and then the device's cache (ext4, XFS, btrfs, F2FS,
// and the drives overlays and memory file systems stand for), the drive is synced once for all of
// them instead (a kSyncDrive step): each sync of an entry costs about one flush of the device's
// cache, and thousands of them cost more than writing what others left pending too. On FAT,
// exFAT, NTFS and FUSE, whose sync of a drive may not reach the device, each entry always. The
// first failure is answered (the folders' order, then each tree's walk); it is a write that
// failed, the disk full among its causes.
Result<void, std::error_code> sync_trees(std::span<const std::filesystem::path> folders);

inline Result<void, std::error_code> sync_tree(const std::filesystem::path& folder) {
    return sync_trees(std::span(&folder, 1));
}

}  // namespace tallowbox
