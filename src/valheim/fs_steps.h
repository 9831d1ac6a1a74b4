#pragma once
// The file-system steps of profile and pack work, each one asking the fault injector first so
// tests can make any step fail. Metadata reads follow links, as the callers' rules assume.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace tallowbox::valheim {

// Whether the metadata of `path` can be read (following links): a dangling link counts as absent.
bool status_readable(const std::filesystem::path& path);
bool is_folder(const std::filesystem::path& path);
bool is_plain_file(const std::filesystem::path& path);

std::error_code create_folders(const std::filesystem::path& path);
// Removes `path` with everything under it; a link is removed, never what it points to.
std::error_code remove_tree(const std::filesystem::path& path);
std::error_code rename_path(const std::filesystem::path& from, const std::filesystem::path& to);
// Copies a file's content (following a link at `from`), replacing a file at `to`.
std::error_code copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates or truncates `file` and writes `bytes` (in place, not through a temporary file).
std::error_code write_file_in_place(const std::filesystem::path& file, std::string_view bytes);
// Appends `bytes` to `file`, creating it when missing.
std::error_code append_to_file(const std::filesystem::path& file, std::string_view bytes);

struct ListedEntry {
    std::filesystem::path path;
    std::string name;  // the file name as lossy UTF-8 text
};

// The entries of a folder in the order the system yields them; entries that cannot be read are
// left out.
Result<std::vector<ListedEntry>, std::error_code> list_folder(const std::filesystem::path& folder);

}  // namespace tallowbox::valheim
