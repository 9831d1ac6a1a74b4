#pragma once
// A folder's identity on disk (device and inode), so a walk can tell a folder it has already
// entered, whatever path leads there.

#include <sys/stat.h>

#include <compare>
#include <filesystem>
#include <optional>

namespace tallowbox {

struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

// Follows links; none when the path is not a folder or cannot be examined.
inline std::optional<FolderId> folder_id(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

}  // namespace tallowbox
