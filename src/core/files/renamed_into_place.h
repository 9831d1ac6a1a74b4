#pragma once
// Writing a file whole under its final name without waiting for the disk: the content goes into a
// new file of a temporary name beside it, which is renamed over the name once complete, so a kill
// at any moment leaves the old file or the whole new one there. Not synced: after a power cut the
// new file may read empty, which suits files that are many and cheap to make again (a pack's
// configuration copies) and not a player's only copy of anything.

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// `bytes` as `file`, with exactly `permissions` whatever the umask. A failure leaves `file` as it
// was and no temporary file behind.
Result<void, std::error_code> write_file_renamed_into_place(const std::filesystem::path& file, std::string_view bytes,
                                                            mode_t permissions);

// The content of `from` (following a link), copied in blocks by copy_file_to_new_name
// (core/files/file_copy.h), as `to`, the same way.
Result<void, std::error_code> copy_file_renamed_into_place(const std::filesystem::path& from,
                                                           const std::filesystem::path& to, mode_t permissions);

}  // namespace tallowbox
