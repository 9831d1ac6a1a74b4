#pragma once
// Unicode-aware text helpers shared by sorting, de-duplication and trimming.

#include <string>
#include <string_view>
#include <vector>

namespace tallowbox {

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);
bool is_blank(std::string_view text);
// The words of valid UTF-8 text between runs of White_Space characters; never an empty word.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Full Unicode lower-case mapping (root locale; "İ" becomes "i̇"). Input must be valid UTF-8.
std::string to_lower_unicode(std::string_view text);

// Lower-cases A-Z only.
std::string to_lower_ascii(std::string_view text);

// Same length and the same bytes once A-Z are folded.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace tallowbox
