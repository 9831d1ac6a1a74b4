#pragma once
// Unicode-aware text helpers shared by sorting, de-duplication and trimming.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace tallowbox {

// trim_white_space for a text that starts or ends with a non-ASCII character.
std::string_view trim_white_space_decoding(std::string_view text);

// Removes leading and trailing characters with the Unicode White_Space property.
inline std::string_view trim_white_space(std::string_view text) {
    // ASCII white space is taken off here; only a non-ASCII character at an end needs decoding.
    auto ascii_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && ascii_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && ascii_space(text.back())) text.remove_suffix(1);
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (text.empty() || (ascii(text.front()) && ascii(text.back()))) return text;
    return trim_white_space_decoding(text);
}
bool is_blank(std::string_view text);
// The words of valid UTF-8 text between runs of White_Space characters; never an empty word.
std::vector<std::string_view> split_at_white_space(std::string_view text);

// Full Unicode lower-case mapping (root locale; "İ" becomes "i̇"). Input must be valid UTF-8.
std::string to_lower_unicode(std::string_view text);

// Lower-cases A-Z only.
std::string to_lower_ascii(std::string_view text);

// Same length and the same bytes once A-Z are folded.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// U+0000-U+001F and U+007F. In UTF-8 those bytes never occur inside another character, so a byte
// test is exact.
inline bool is_control_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}
inline bool has_control_character(std::string_view text) { return std::ranges::any_of(text, is_control_character); }

}  // namespace tallowbox
