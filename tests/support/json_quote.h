#pragma once
// Text as a JSON string, quotes included, for command arguments and expected answers built by
// hand (a path converts).

#include <string>

#include <nlohmann/json.hpp>

namespace tallowbox::testing {

inline std::string json_quoted(const std::string& text) { return nlohmann::json(text).dump(); }

}  // namespace tallowbox::testing
