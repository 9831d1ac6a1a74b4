#pragma once
// Looking up one value in Valve's KeyValues text (Steam's registry.vdf, localconfig.vdf): quoted
// keys and values, braced blocks, "//" comments to the end of the line. Inside quotes a backslash
// takes the next byte literally. Nothing is built; the text is walked once.

#include <optional>
#include <string>
#include <string_view>

namespace tallowbox {

struct KeyValuesLookup {
    std::optional<std::string> value;  // the first match, as its bytes stand
    // The text was walked to its end with every quote closed and every block closed: a missing
    // value is really missing, not cut off.
    bool complete = false;
};

// The first value `name` (ASCII case ignored) directly inside the block at `block_path`: the
// block names from the outside in, lower case, joined by '\'. The walk stops at the first match.
KeyValuesLookup keyvalues_lookup(std::string_view text, std::string_view block_path, std::string_view name);

}  // namespace tallowbox
