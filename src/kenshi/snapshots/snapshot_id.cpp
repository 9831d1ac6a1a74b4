/*
 * Strips a urn prefix or braces, reduces what remains to 32 lower-case digits and puts the hyphens
 * back, so different spellings of one UUID end as the same text.
 */
#include "kenshi/snapshots/snapshot_id.h"

#include <array>
#include <cctype>

namespace tallowbox::kenshi {
namespace {

constexpr std::array<std::size_t, 4> kHyphenAt = {8, 13, 18, 23};

// The cast matters: isxdigit is undefined for a negative char, which a non-ASCII byte can be.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<std::string> lower_hex_digits(std::string_view text, bool hyphenated) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool hyphen_place = hyphenated &&
                            (i == kHyphenAt[0] || i == kHyphenAt[1] || i == kHyphenAt[2] || i == kHyphenAt[3]);
        if (hyphen_place) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        if (!is_hex(text[i])) return std::nullopt;
        digits.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    }
    return digits;
}

}  // namespace

std::optional<std::string> canonical_snapshot_id(std::string_view text) {
    if (text.starts_with("urn:uuid:")) {
        text.remove_prefix(9);
    } else if (text.size() == 38 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, 36);
    }
    std::optional<std::string> digits;
    if (text.size() == 32) digits = lower_hex_digits(text, false);
    if (text.size() == 36) digits = lower_hex_digits(text, true);
    // Lengths other than 32 and 36, the empty text included, leave `digits` unset.
    if (!digits) return std::nullopt;
    std::string id = *digits;
    // The indexes count hyphens already inserted, so they must ascend: 13 is 8 digits, one hyphen
    // and 4 more digits.
    for (std::size_t at : kHyphenAt) id.insert(at, 1, '-');
    return id;
}

}  // namespace tallowbox::kenshi
