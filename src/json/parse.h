#pragma once
// Parsing JSON text into the value tree, with the reader's own messages for text that is not
// well-formed JSON ("EOF while parsing an object at line 1 column 9", "trailing characters ...").

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"
#include "json/value.h"

namespace tallowbox::json {

struct DecodeError {
    std::string message;
};

// Deepest nesting of arrays and objects a document may have.
inline constexpr std::size_t kMaxDepth = 128;

// Parses one document: nothing but white space after the value, a leading byte-order mark
// refused, nesting capped at kMaxDepth. Values carry their byte offsets into `text`.
Result<Value, DecodeError> parse(std::string_view text);

// " at line L column C" for the reading position `consumed` (bytes read so far): lines count
// from 1, the column is the number of bytes read on the current line.
std::string position_suffix(std::string_view text, std::size_t consumed);

}  // namespace tallowbox::json
