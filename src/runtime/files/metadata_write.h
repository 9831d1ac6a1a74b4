#pragma once
// Writing a runtime metadata file (a runtime catalog or a cached-runtime manifest) in one
// step: a failure leaves the previous file as it was and no temporary file behind.

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace tallowbox::runtime {

// A cache file's path with no folder in it.
inline constexpr ErrorText kRuntimeCachePathInvalid{"RUNTIME_CACHE_WRITE", "The runtime cache path is invalid."};

// Creates the parent folder when missing; failures are RUNTIME_CACHE_WRITE.
Result<void> write_runtime_metadata(const std::filesystem::path& file, std::string_view text);

}  // namespace tallowbox::runtime
