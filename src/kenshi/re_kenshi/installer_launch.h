#pragma once
// Starting the cached RE_Kenshi installer of a version for a chosen Kenshi folder.

#include <filesystem>
#include <string>

#include "core/result.h"

namespace tallowbox::kenshi {

// Checks the cache before the folder; the folder is only tested, never passed to the installer.
Result<void> launch_re_kenshi_installer(const std::filesystem::path& cache_dir, const std::string& version,
                                        const std::string& installation_path);

}  // namespace tallowbox::kenshi
