#pragma once
// The one gate of the state store: whether a text is a state document the native side accepts.
// This is the reference: it builds our reader's value tree and the records. The store asks
// state_verdict (state_fast_validation.h), which must answer exactly as this does.

#include <string_view>

#include "core/result.h"
#include "state/state_records.h"

namespace tallowbox {

// The decoded document, or one of the four fixed messages of state_rules.h (structure, version,
// limits, profile). Whatever detail the JSON reader or the record decoders give is dropped.
// No side effects and no log line.
Result<StateDocument, std::string_view> validate_state_json(std::string_view text);

}  // namespace tallowbox
