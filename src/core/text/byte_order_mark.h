#pragma once
// The UTF-8 byte-order mark some Windows tools put before a text. Readers that treat the first
// line like any other look past it; writers keep the bytes they were given.

#include <string_view>

namespace tallowbox {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The text without one leading byte-order mark; a view into `text`.
inline std::string_view without_byte_order_mark(std::string_view text) {
    return text.starts_with(kUtf8ByteOrderMark) ? text.substr(kUtf8ByteOrderMark.size()) : text;
}

}  // namespace tallowbox
