#include "state/state_validation.h"

#include <optional>

#include "json/json.h"
#include "state/state_rules.h"

namespace tallowbox {
namespace {

template <class State>
Result<StateDocument, std::string_view> decode_and_check(const json::Value& root) {
    auto state = json::read_value<State>(root);
    if (!state) return fail(kStateStructureMessage);
    StateDocument document(std::move(state).value());
    if (auto message = check_state_rules(document)) return fail(*message);
    return document;
}

// The root's "schemaVersion" as a plain non-negative integer literal ("2", 2.0, -0 and 2e0 are
// not versions); nothing when the root is no object or lacks it.
std::optional<std::uint64_t> schema_version(const json::Value& root) {
    const json::Value* version = json::find_member(root, "schemaVersion");
    if (!version || version->kind() != json::Value::Kind::Unsigned) return std::nullopt;
    return version->unsigned_integer();
}

}  // namespace

Result<StateDocument, std::string_view> validate_state_json(std::string_view text) {
    // The reader refuses a byte order mark, trailing text and nesting beyond its cap.
    auto root = json::parse(text);
    if (!root) return fail(kStateStructureMessage);
    auto version = schema_version(*root);
    if (!version) return fail(kStateStructureMessage);
    switch (*version) {
        case 1: return decode_and_check<AppStateV1>(*root);
        case 2: return decode_and_check<AppStateV2>(*root);
        default: return fail(kStateVersionMessage);
    }
}

}  // namespace tallowbox
