#pragma once
// Whether a file holds given bytes, compared as it is read in small pieces: no copy of the file
// is made, and reading stops at the first difference.

#include <filesystem>
#include <string_view>

namespace tallowbox {

// True only when the file could be read and holds exactly `bytes`; false on any difference or
// failure (a caller that must report the failure reads the file the ordinary way).
bool file_holds(const std::filesystem::path& file, std::string_view bytes);

}  // namespace tallowbox
