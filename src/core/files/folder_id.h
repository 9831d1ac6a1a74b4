#pragma once
// A folder's or file's identity on disk (device and inode), so a walk can tell one it has already
// met, whatever path leads there, and the text that names it in a record.

#include <sys/stat.h>

#include <compare>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tallowbox {

struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

// "device:inode" in decimal, as records name it.
std::string folder_id_text(FolderId id);
// None unless `text` is wholly such a text.
std::optional<FolderId> folder_id_from_text(std::string_view text);

// Follows links; none when the path is not a folder or cannot be examined.
inline std::optional<FolderId> folder_id(const std::filesystem::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FolderId{info.st_dev, info.st_ino};
}

// What stands at the path itself, a link not followed (a folder or file renamed keeps it, so a
// record can tell the one it made from another put there since); none when nothing does.
inline std::optional<FolderId> entry_id(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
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
