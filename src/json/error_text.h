#pragma once
// The decoding error texts, shared by the record reader and by command argument decoding so a
// refusal reads the same wherever it comes from, e.g.
//   invalid_type_text(Value(5), "a string") == "invalid type: integer `5`, expected a string"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"

namespace tallowbox::json {

// How a found value is named: null, boolean `true`, integer `5`, floating point `2.0`,
// string "x", sequence, map.
std::string describe_found(const Value& found);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names);

std::string invalid_type_text(const Value& found, std::string_view expected);
std::string invalid_value_text(const Value& found, std::string_view expected);
std::string invalid_length_text(std::size_t length, std::string_view expected);
std::string missing_field_text(std::string_view key);
std::string duplicate_field_text(std::string_view key);
std::string unknown_field_text(std::string_view key, std::span<const std::string_view> keys);
std::string unknown_variant_text(std::string_view variant, std::span<const std::string_view> names);

// Shortest text that reads back to the same double: "2.0", "1000.0", "0.001", "1e300", "1.5e-7".
std::string float_text(double value);

}  // namespace tallowbox::json
