#pragma once
// The one routine that copies a file's content: every copy of a file, a tree's included, comes here.

#include <filesystem>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// The content and permission bits of `from` (following a link) as the new file `to`; EEXIST when
// the name is taken. Only a regular file is copied: a named pipe, socket, device or folder at
// `from` is refused with not_a_regular_file() (core/files/file_handle.h) before anything waits on
// it or `to` is made. A copy cut short is removed. The copy's content is set on its way to the disk
// (FileHandle::start_write_back) before the call returns, not waited for. Its fault steps are the
// caller's kCopy, a kRead on `from`, which fails it as reading the source, and kStartWriteBack.
Result<void, std::error_code> copy_file_to_new_name(const std::filesystem::path& from, const std::filesystem::path& to);

// Whether `from` can be read as copy_file_to_new_name reads it: opened the same way, with the same
// refusals and failures, and nothing written.
Result<void, std::error_code> check_copy_source(const std::filesystem::path& from);

// Whether a copy's error came from reading its source (opening, examining or reading `from`)
// rather than from writing its target. It compares equal to the system's error either way; told
// apart so that a caller can name the file that could not be read rather than blame the disk it
// writes to.
bool failed_reading_source(const std::error_code& error);

}  // namespace tallowbox
