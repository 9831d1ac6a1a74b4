#pragma once
// The configuration files of a pack or package at any depth of its config folder (mods such as
// MonsterLabZ keep theirs in sub-folders), and the folders a profile needs for them, kept inside
// the folder they belong to.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace tallowbox::valheim {

struct ConfigTreeFailure {
    enum class Kind {
        kList,         // a folder could not be listed
        kLinkOutside,  // a symbolic link leads outside the configuration folder
    } kind;
    std::filesystem::path entry;   // the folder or the link
    bool leads_to_folder = false;  // kLinkOutside: the link leads to a folder
};

// The regular files under `folder` at any depth, as paths relative to it: each folder's entries in
// listing order, a sub-folder's files where the sub-folder is listed. Links are followed while they
// lead inside `folder`; the first one that leads outside fails the listing (one that leads nowhere is
// judged by where it points). A folder reached a second time through links is passed over.
Result<std::vector<std::filesystem::path>, ConfigTreeFailure> list_config_tree(const std::filesystem::path& folder);

// The first parent folder of `relative` below `root` that is a symbolic link leading outside `root`,
// relative to `root`; none when every one there stays inside or is not there yet.
std::optional<std::filesystem::path> link_out_of(const std::filesystem::path& root,
                                                 const std::filesystem::path& relative);

// link_out_of for the parent folders of all `files`, each distinct folder looked at once.
std::optional<std::filesystem::path> link_out_of_any(const std::filesystem::path& root,
                                                     const std::vector<std::filesystem::path>& files);

// Makes the parent folders of each of `files` below `root` where they are missing.
Result<void, std::error_code> make_config_folders(const std::filesystem::path& root,
                                                  const std::vector<std::filesystem::path>& files);

// The failure (static `code`) naming the link, relative to the folder, that `folder` ("The
// profile's configuration folder") holds.
CommandError config_link_out(std::string_view code, std::string_view folder, const std::filesystem::path& link);

}  // namespace tallowbox::valheim
