#include "core/files/tree_sync.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// File systems whose sync of a whole drive writes every dirty file and folder on it, then commits
// its journal (or checkpoint) with the device's cache written: what a sync of each file would do.
using FileSystemKind = decltype(std::declval<struct statfs>().f_type);
constexpr std::array<FileSystemKind, 6> kWholeDriveSyncs = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC, TMPFS_MAGIC,
};

// An open folder, closed when it goes.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd_(fd) {}
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A folder's tree, each file and folder synced on its own, the folder last.
Result<void, std::error_code> sync_each_of(const fs::path& folder) {
    auto entries = list_folder_entries(folder);
    if (!entries) return fail(entries.error());
    for (const auto& entry : *entries) {
        std::error_code error;
        const auto type = entry.symlink_status(error).type();
        if (error) return fail(error);
        Result<void, std::error_code> synced;
        if (type == fs::file_type::directory) synced = sync_each_of(entry.path());
        if (type == fs::file_type::regular) synced = sync_file(entry.path());
        if (!synced) return synced;
    }
    return sync_folder(folder);
}

}  // namespace

Result<void, std::error_code> sync_trees(std::span<const fs::path> folders) {
    std::vector<dev_t> drives_synced;
    for (const auto& folder : folders) {
        OpenFolder open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (open.fd() < 0) return fail(last_error());
        struct stat node {};
        struct statfs drive {};
        if (::fstat(open.fd(), &node) != 0 || ::fstatfs(open.fd(), &drive) != 0) return fail(last_error());
        if (std::ranges::find(kWholeDriveSyncs, drive.f_type) == kWholeDriveSyncs.end()) {
            if (auto synced = sync_each_of(folder); !synced) return synced;
            continue;
        }
        if (std::ranges::find(drives_synced, node.st_dev) != drives_synced.end()) continue;
        if (auto injected = injected_fs_error(FsStep::kSyncDrive, folder)) return fail(injected);
        if (::syncfs(open.fd()) != 0) return fail(last_error());
        drives_synced.push_back(node.st_dev);
    }
    return {};
}

}  // namespace tallowbox
