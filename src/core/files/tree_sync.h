#pragma once
// Waiting until what a change wrote below a few folders is on the disk, before the change shows it
// under a name someone relies on: a journaling file system commits a rename at once but writes a
// new file's content only when it writes it back, up to minutes later, so a power cut in between
// leaves the names standing and the files empty. Copies set each file on its way as they write it
// (FileHandle::start_write_back), so the wait costs what the disk still has to do.

#include <filesystem>
#include <span>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// Every file and folder below each of `folders`, and the folders themselves, reach the disk. Where
// the file system's own sync of a drive writes every file and folder of it and then the device's
// cache (ext4, XFS, btrfs, F2FS, and the drives overlays and memory file systems stand for), the
// drive is synced once for all the folders on it (a kSyncDrive step): thousands of new files
// cost one journal commit there, where a sync of each costs one apiece. Elsewhere (FAT, exFAT,
// NTFS, FUSE), each file (kSync) and each folder (kSyncFolder) of the trees is synced. The first
// failure is answered; it is a write that failed, the disk full among its causes.
Result<void, std::error_code> sync_trees(std::span<const std::filesystem::path> folders);

inline Result<void, std::error_code> sync_tree(const std::filesystem::path& folder) {
    return sync_trees(std::span(&folder, 1));
}

}  // namespace tallowbox
