/*
 * Turns text that starts with a UTF-16 byte-order mark into UTF-8. The mark picks the byte order,
 * the 16-bit units after it are joined into code points, and each code point is appended as one to
 * four UTF-8 bytes. Bytes with neither UTF-16 mark skip the decoding and are not validated, so a
 * caller can still receive invalid UTF-8.
 */
#include "core/text/utf16.h"

#include <cstdint>

#include "core/text/byte_order_mark.h"

namespace tallowbox {
namespace {

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | code_point >> 6);
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | code_point >> 12);
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code_point >> 18);
        out += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::optional<std::string> utf8_from_utf16(std::string_view bytes, bool big_endian) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto unit = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    // Exact for pure ASCII, one byte per unit; other text makes the string grow.
    out.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        const char16_t high = unit(at);
        if (high < 0xD800 || high > 0xDFFF) {
            append_utf8(out, high);
            continue;
        }
        // A pair cannot start with a low surrogate, and a high one needs a whole unit after it.
        if (high > 0xDBFF || at + 2 >= bytes.size()) return std::nullopt;
        const char16_t low = unit(at + 2);
        if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // U+1F600.
        append_utf8(out, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00));
        at += 2;
    }
    return out;
}

}  // namespace

std::optional<std::string> utf8_from_marked_text(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return utf8_from_utf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return utf8_from_utf16(bytes.substr(2), true);
    return std::string(without_byte_order_mark(bytes));
}

}  // namespace tallowbox
