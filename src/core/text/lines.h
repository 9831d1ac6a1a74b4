#pragma once
// Text files read as lines, whichever of LF or CRLF they end lines with.

#include <string_view>
#include <vector>

namespace tallowbox {

// Lines split at LF, a CR before the LF removed; a final LF adds no empty line.
std::vector<std::string_view> split_text_lines(std::string_view text);

}  // namespace tallowbox
