/*
 * Parses one whole JSON text and finds members by key, handing back a pointer into the caller's
 * value, so that value must outlive it.
 */
#include "discovery/json_text.h"

#include "ipc/json/parse.h"

namespace tallowbox {

std::optional<json::Value> parse_json_text(std::string_view text) {
    auto document = json::parse(text);
    if (!document) return std::nullopt;
    return std::move(document).value();
}

const json::Value* json_member(const json::Value& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const json::Value* found = nullptr;
    for (const auto& member : object.object()) {
        // No early exit, so a later duplicate replaces an earlier match.
        if (member.key == key) found = &member.value;
    }
    return found;
}

}  // namespace tallowbox
