#include "state/state_validation.h"

#include <nlohmann/json.hpp>

#include "state/state_record_decoding.h"
#include "state/state_rules.h"

namespace tallowbox {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <class State>
Result<StateDocument, std::string_view> decode_and_check(const nlohmann::json& root) {
    State state;
    if (!decode_app_state(root, state)) return fail(kStateStructureMessage);
    StateDocument document(std::move(state));
    if (auto message = check_state_rules(document)) return fail(*message);
    return document;
}

}  // namespace

Result<StateDocument, std::string_view> validate_state_json(std::string_view text) {
    // The reader would skip a byte order mark; the state file must not carry one.
    if (text.starts_with(kByteOrderMark)) return fail(kStateStructureMessage);
    auto root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) return fail(kStateStructureMessage);

    // Only a plain non-negative integer literal: "2", 2.0, -0 and 2e0 are not versions.
    auto version = root.find("schemaVersion");
    if (version == root.end() || !version->is_number_unsigned()) return fail(kStateStructureMessage);
    switch (version->get<std::uint64_t>()) {
        case 1:
            return decode_and_check<AppStateV1>(root);
        case 2:
            return decode_and_check<AppStateV2>(root);
        default:
            return fail(kStateVersionMessage);
    }
}

}  // namespace tallowbox
