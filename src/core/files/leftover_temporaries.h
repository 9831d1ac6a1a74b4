#pragma once
// Temporary files that an atomic replacement (core/files/atomic_write.h) leaves behind when the
// program is killed between creating and renaming them. Nothing else ever removes them, so
// start-up clears them out.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace tallowbox {

// Exactly the temporary names of core/files/new_names.h: ".tmp" and six ASCII letters or digits.
bool is_atomic_replace_temporary(std::string_view name);

// Removes the regular files with such a name directly inside each folder (not below it) that
// were last written before `started`, so a replacement still under way is left alone. Folders
// that do not exist and files that cannot be removed are passed over. Answers how many went.
std::size_t remove_leftover_temporaries(std::span<const std::filesystem::path> folders,
                                        std::filesystem::file_time_type started);

}  // namespace tallowbox
