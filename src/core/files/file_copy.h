#pragma once
// The one routine that copies a file's content: every copy of a file, a tree's included, comes here.

#include <filesystem>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// The content and permission bits of `from` (following a link) as the new file `to`; EEXIST when
// the name is taken. Only a regular file is copied: a named pipe, socket, device or folder at
// `from` is refused with not_a_regular_file() (core/files/file_handle.h) before anything waits on
// it or `to` is made. A copy cut short is removed. The one fault step is the caller's kCopy.
Result<void, std::error_code> copy_file_to_new_name(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tallowbox
