#pragma once
// Decoding the state document's records from a parsed JSON value. Every record refuses unknown
// keys and accepts its object form or its array form (fields by position).

#include <nlohmann/json.hpp>

#include "state/state_records.h"

namespace tallowbox {

// False when the value is not a document of that version; what was wrong is not kept, since
// the state validation answers one fixed message for every decoding failure.
bool decode_app_state(const nlohmann::json& root, AppStateV1& out);
bool decode_app_state(const nlohmann::json& root, AppStateV2& out);

}  // namespace tallowbox
