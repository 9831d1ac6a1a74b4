#pragma once
// Replacing a file so that a failure at any step leaves the previous file untouched.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/result.h"

namespace tallowbox {

// Writes `bytes` to a new temporary file ".tmp" + six random characters in the target's folder
// (created exclusively), syncs it, and renames it over the target. The temporary file is
// removed on any failure.
Result<void, std::error_code> atomic_replace(const std::filesystem::path& target, std::string_view bytes);

}  // namespace tallowbox
