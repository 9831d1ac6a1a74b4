#include "core/files/tree_sync.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "core/files/file_handle.h"
#include "core/files/file_steps.h"
#include "core/files/fs_error.h"
#include "core/jobs_in_order.h"

namespace tallowbox {
namespace {

namespace fs = std::filesystem;

// File systems whose sync of a whole drive writes every dirty file and folder on it, then commits
// its journal (or checkpoint) with the device's cache written: what a sync of each file would do.
using FileSystemKind = decltype(std::declval<struct statfs>().f_type);
constexpr std::array<FileSystemKind, 6> kWholeDriveSyncs = {
    EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC, F2FS_SUPER_MAGIC, OVERLAYFS_SUPER_MAGIC, TMPFS_MAGIC,
};

// Each sync of an entry mostly waits for the device to flush its cache; waits side by side share
// a flush.
constexpr std::size_t kSyncThreads = 4;

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// An open folder, closed when it goes.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd_(fd) {}
    OpenFolder(OpenFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFolder& operator=(OpenFolder&&) = delete;
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct EntryToSync {
    fs::path path;
    bool folder = false;
};

// A folder to wait for: its drive, and its entries in the order they are answered for, each
// folder after what it holds, the folder itself and the one above it last.
struct TreeToWait {
    fs::path folder;
    OpenFolder open;
    dev_t drive = 0;
    bool drive_sync_writes_it = false;
    std::vector<EntryToSync> entries;
};

// Adds what `folder` holds below it, each folder after its contents and itself last; false once
// more than `limit` entries are listed, where it stops.
Result<bool, std::error_code> list_tree(const fs::path& folder, std::vector<EntryToSync>& entries, std::size_t limit) {
    auto listed = list_folder_entries(folder);
    if (!listed) return fail(listed.error());
    for (const auto& entry : *listed) {
        std::error_code error;
        const auto type = entry.symlink_status(error).type();
        if (error) return fail(error);
        if (type == fs::file_type::directory) {
            auto below = list_tree(entry.path(), entries, limit);
            if (!below || !*below) return below;
        }
        if (type == fs::file_type::regular) entries.push_back({entry.path(), false});
        if (entries.size() > limit) return false;
    }
    entries.push_back({folder, true});
    return entries.size() <= limit;
}

// Each entry synced, on a few threads; the first failure in their order is answered.
Result<void, std::error_code> sync_each(const std::vector<EntryToSync>& entries) {
    std::vector<std::error_code> errors(entries.size());
    const auto failed = run_jobs_in_order(entries.size(), kSyncThreads, [&](std::size_t i) {
        const auto& entry = entries[i];
        auto synced = entry.folder ? sync_folder(entry.path) : sync_file(entry.path);
        if (!synced) errors[i] = synced.error();
        return synced.ok();
    });
    if (failed) return fail(errors[*failed]);
    return {};
}

}  // namespace

Result<void, std::error_code> sync_trees(std::span<const fs::path> folders) {
    std::vector<TreeToWait> trees;
    trees.reserve(folders.size());
    // Entries listed to be waited for each, by drive, and the drives past the count, synced whole.
    std::map<dev_t, std::size_t> listed_on;
    std::vector<dev_t> synced_whole;
    for (const auto& folder : folders) {
        auto& tree = trees.emplace_back(
            TreeToWait{folder, OpenFolder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), 0, false, {}});
        if (tree.open.fd() < 0) return fail(last_error());
        struct stat node {};
        struct statfs drive {};
        if (::fstat(tree.open.fd(), &node) != 0 || ::fstatfs(tree.open.fd(), &drive) != 0) return fail(last_error());
        tree.drive = node.st_dev;
        tree.drive_sync_writes_it = std::ranges::find(kWholeDriveSyncs, drive.f_type) != kWholeDriveSyncs.end();
        if (std::ranges::find(synced_whole, tree.drive) != synced_whole.end()) continue;
        auto& listed = listed_on[tree.drive];
        const std::size_t limit = tree.drive_sync_writes_it ? kEntriesWaitedForEachOnADrive - listed : kNoLimit;
        auto within = list_tree(folder, tree.entries, limit);
        if (!within) return fail(within.error());
        if (*within && folder.has_parent_path()) tree.entries.push_back({folder.parent_path(), true});
        if (!*within || tree.entries.size() > limit) synced_whole.push_back(tree.drive);
        listed += tree.entries.size();
    }
    std::vector<dev_t> drives_synced;
    for (const auto& tree : trees) {
        if (std::ranges::find(synced_whole, tree.drive) == synced_whole.end()) {
            if (auto synced = sync_each(tree.entries); !synced) return synced;
            continue;
        }
        if (std::ranges::find(drives_synced, tree.drive) != drives_synced.end()) continue;
        if (auto injected = injected_fs_error(FsStep::kSyncDrive, tree.folder)) return fail(injected);
        if (::syncfs(tree.open.fd()) != 0) return fail(last_error());
        drives_synced.push_back(tree.drive);
    }
    return {};
}

}  // namespace tallowbox
