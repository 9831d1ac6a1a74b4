#include "discovery/json_text.h"

namespace tallowbox {

std::optional<nlohmann::json> parse_json_text(std::string_view text) {
    // The parser would skip a byte-order mark silently; such a file is not plain JSON.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

}  // namespace tallowbox
