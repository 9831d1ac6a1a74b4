#pragma once
// validate_state_json's verdict without its value tree: the text is parsed by simdjson and judged
// in place, which is what keeps a save near the cost of writing the file.

#include <optional>
#include <string_view>

#include "core/result.h"

namespace tallowbox {

// Accepted, or one of the four fixed messages of state_rules.h.
using StateVerdict = Result<void, std::string_view>;

// The verdict validate_state_json gives, or nothing for the rare text this check leaves to it:
// anything simdjson refuses (our reader takes some of it: integers beyond 64 bits, nesting at its
// cap around a number, text after a NUL byte), and a zero where an integer is read, which
// simdjson does not tell from "-0". Thread-safe; one check at a time.
std::optional<StateVerdict> fast_state_verdict(std::string_view text);

// The fast verdict, else validate_state_json's.
StateVerdict state_verdict(std::string_view text);

}  // namespace tallowbox
