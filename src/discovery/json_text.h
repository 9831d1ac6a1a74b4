#pragma once
// Parsing small JSON files found in a game folder (mod metadata, store metadata).

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tallowbox {

// The document, or none when the text is not exactly one JSON value (a byte-order mark or trailing
// text included).
std::optional<nlohmann::json> parse_json_text(std::string_view text);

}  // namespace tallowbox
