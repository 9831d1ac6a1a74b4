#pragma once
// Strict UTF-8 checking and lossy decoding (each invalid sequence becomes U+FFFD).

#include <string>
#include <string_view>

namespace tallowbox {

bool is_valid_utf8(std::string_view bytes);

// Replaces each maximal invalid subsequence by U+FFFD, as the Unicode standard recommends.
std::string utf8_lossy(std::string_view bytes);

// utf8_lossy, keeping the bytes themselves (no copy) when they are valid already.
std::string utf8_text(std::string bytes);

}  // namespace tallowbox
