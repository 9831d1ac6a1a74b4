#pragma once
// Whole-file reads and in-place writes of manifests, configuration files and pictures.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

// The whole file, without a size limit; FILE_UNREADABLE on failure.
Result<std::string> read_profile_file(const std::filesystem::path& file);

inline constexpr ErrorText kConfigFileUnwritable{"PROFILE_WRITE", "Tallowbox cannot write a configuration file."};

// Creates missing parent folders, then creates or truncates the file and writes the bytes;
// kConfigFileUnwritable on failure (which may leave a partial file).
Result<void> write_profile_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallowbox::valheim
