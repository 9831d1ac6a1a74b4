#pragma once
// Text files inside a game folder as the inspections read them: refused above a fixed size and
// unless they are valid UTF-8, and cut into lines the same way everywhere.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox {

inline constexpr std::uint64_t kInspectedTextLimit = 2'097'152;

// The whole file as UTF-8 text; none when it cannot be read, is larger than the limit or is not
// valid UTF-8.
std::optional<std::string> read_inspected_text(const std::filesystem::path& file);

// Cuts after every LF; each line loses its LF and one CR directly before it; a last piece
// without LF is a line only when it is not empty. At most `limit` lines from the start; the views
// point into `text`.
std::vector<std::string_view> text_lines(std::string_view text, std::size_t limit = SIZE_MAX);

}  // namespace tallowbox
