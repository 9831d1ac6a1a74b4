#pragma once
// Whole-file reads and writes of manifests, configuration files and pictures.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

// The whole file, without a size limit; FILE_UNREADABLE on failure.
Result<std::string> read_profile_file(const std::filesystem::path& file);

inline constexpr ErrorText kConfigFileUnwritable{"PROFILE_WRITE", "Tallowbox cannot write a configuration file."};

// Creates missing parent folders, then replaces the file whole by the bytes through a temporary
// file beside it; kConfigFileUnwritable on failure, which leaves the file as it was (a picture
// cut short by a full disk would otherwise take the place of the player's).
Result<void> write_profile_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallowbox::valheim
