#pragma once
// A folder's or file's device and inode number, so a walk can tell one it has already met, whatever
// path leads there. A record names what it made by more (core/files/entry_identity.h): a number
// alone may be handed to a file made later.

#include <sys/stat.h>

#include <compare>
#include <filesystem>
#include <optional>
#include <string>

namespace tallowbox {

struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

// "device:inode" in decimal.
std::string folder_id_text(FolderId id);

// Follows links; none when the path is not a folder or cannot be examined.
inline std::optional<FolderId> folder_id(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

// What a path leads to, following links: its identity and whether it is a folder or a regular file
// (neither: a named pipe, socket or device).
struct NodeInfo {
    FolderId id;
    bool folder;
    bool regular;
};

// None when the path cannot be examined (a dangling link, for one).
inline std::optional<NodeInfo> node_info(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return NodeInfo{FolderId{info.st_dev, info.st_ino}, S_ISDIR(info.st_mode), S_ISREG(info.st_mode)};
}

}  // namespace tallowbox
