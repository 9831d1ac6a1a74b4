#pragma once
// Text files that Windows tools save as UTF-16 (Notepad's "Unicode"), read as the UTF-8 the rest of
// the program works in.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox {

// A text's bytes as UTF-8: UTF-16 in either byte order with its byte-order mark is decoded, a
// UTF-8 byte-order mark is passed over, anything else is given as it is. Nothing for UTF-16 of
// an odd length or with an unpaired surrogate.
std::optional<std::string> utf8_from_marked_text(std::string_view bytes);

}  // namespace tallowbox
