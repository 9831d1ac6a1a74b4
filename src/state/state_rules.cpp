/*
 * Unwraps the document's variant so that the rule template runs on the concrete record.
 */
#include "state/state_rules.h"

namespace tallowbox {

std::optional<std::string_view> check_state_rules(const StateDocument& document) {
    return std::visit([](const auto& state) { return check_state_rules_of(state); }, document);
}

}  // namespace tallowbox
