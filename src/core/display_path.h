#pragma once
// The one rule by which paths become text in results and messages.

#include <filesystem>
#include <string>

namespace tallowbox {

// Lossy UTF-8 of the path with one Windows verbatim prefix removed
// ("\\?\UNC\" becomes "\\", a leading "\\?\" is dropped). Nothing else is normalised.
std::string display_path(const std::filesystem::path& path);

}  // namespace tallowbox
