#pragma once
// Small JSON files found in a game folder (mod metadata, store metadata), read loosely: only the
// members we look for matter.

#include <optional>
#include <string_view>

#include "ipc/json/value.h"

namespace tallowbox {

// The document, or none when the text is not exactly one JSON value (a byte-order mark or trailing
// text included).
std::optional<json::Value> parse_json_text(std::string_view text);

// The member of an object with this key (the last one when the key is repeated), or none.
const json::Value* json_member(const json::Value& object, std::string_view key);

}  // namespace tallowbox
