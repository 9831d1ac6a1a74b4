#pragma once
// File-system questions the inspections ask of a game folder. None of them fails: a path that
// cannot be examined counts as absent, and links are followed.

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace tallowbox {

// `root` joined with each name, in name order, kept when it is an existing file (or folder).
std::vector<std::filesystem::path> existing_files(const std::filesystem::path& root,
                                                  std::span<const std::string_view> names);
std::vector<std::filesystem::path> existing_folders(const std::filesystem::path& root,
                                                    std::span<const std::string_view> names);

}  // namespace tallowbox
