#pragma once
// Steam's KeyValues text files (libraryfolders.vdf, appmanifest_<id>.acf), read line by line as
// quoted tokens only. Braces, unquoted words and comment markers are skipped, not understood, and
// no nesting is tracked: Steam has changed these layouts before, and a flat scan survives that.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox {

// The quoted tokens of one line. Inside quotes a backslash takes the next character literally;
// a token left open at the end of the line is dropped.
std::vector<std::string> tokenize_vdf_line(std::string_view line);

// The second token of the first line whose first token equals `key` ignoring ASCII case.
std::optional<std::string> vdf_value_for_key(std::string_view text, std::string_view key);

// The library of a `"path" "<folder>"` line of libraryfolders.vdf.
std::optional<std::filesystem::path> vdf_library_path_line(std::string_view line);

}  // namespace tallowbox
