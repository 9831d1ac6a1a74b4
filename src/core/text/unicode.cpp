/*
 * Trims, splits and folds UTF-8 text. Trimming and splitting decode code points and look them up
 * in the white-space table, and return views into the caller's text. Full lower-casing goes
 * through ICU, while the ASCII helpers work on single bytes and leave all others as they are.
 */
#include "core/text/unicode.h"

#include <array>
#include <cstdint>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace tallowbox {
namespace {

// The White_Space property (PropList.txt); a table of our own so trimming matches exactly.
constexpr std::array<char32_t, 25> kWhiteSpace = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
};

bool is_white_space(char32_t c) {
    // Most text is ASCII, where the table holds only tab to carriage return and the space.
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    for (char32_t w : kWhiteSpace) {
        if (w == c) return true;
    }
    return false;
}

// Decodes one code point of valid UTF-8 at text[i]; returns its length.
std::size_t decode(std::string_view text, std::size_t i, char32_t& out) {
    auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    std::uint8_t lead = b(i);
    if (lead < 0x80) {
        out = lead;
        return 1;
    }
    // The lead byte gives the length and its low bits come first. For C3 A9, 3 << 6 is 0xC0, and
    // with 0x29 that makes U+00E9.
    if (lead < 0xE0 && i + 1 < text.size()) {
        out = ((lead & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
        return 2;
    }
    if (lead < 0xF0 && i + 2 < text.size()) {
        out = ((lead & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        return 3;
    }
    if (i + 3 < text.size()) {
        out = ((lead & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6) | (b(i + 3) & 0x3Fu);
        return 4;
    }
    // A sequence cut off by the end of the text counts as one replacement character of length 1,
    // so the loops still move forward.
    out = 0xFFFD;
    return 1;
}

}  // namespace

std::string_view trim_white_space_decoding(std::string_view text) {
    // ASCII bytes are taken as they are; only other bytes are decoded.
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t c = byte(begin);
        std::size_t n = c < 0x80 ? 1 : decode(text, begin, c);
        if (!is_white_space(c)) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Going backwards, the last byte may be a continuation byte (10xxxxxx), so the walk steps
        // back to the lead byte before decoding. For 61 E3 80 80 it goes from index 3 to 1,
        // decodes U+3000 and cuts the text to "a".
        std::size_t start = end - 1;
        char32_t c = byte(start);
        if (c >= 0x80) {
            while (start > begin && (byte(start) & 0xC0) == 0x80) --start;
            decode(text, start, c);
        }
        if (!is_white_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim_white_space(text).empty(); }

std::vector<std::string_view> split_at_white_space(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t word_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        std::size_t n = decode(text, i, c);
        if (is_white_space(c)) {
            // Empty stretches are skipped: in "a  b" the second space is found at index 2, where
            // word_start already is, so no empty word is added.
            if (i > word_start) words.push_back(text.substr(word_start, i - word_start));
            word_start = i + n;
        }
        i += n;
    }
    if (text.size() > word_start) words.push_back(text.substr(word_start));
    return words;
}

std::string to_lower_unicode(std::string_view text) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Bytes of multi-byte characters are all 0x80 or above, so they never fall in this range.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // ASCII folding keeps the length, so texts of different sizes cannot be equal. Letters outside
    // ASCII must match byte for byte.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

}  // namespace tallowbox
