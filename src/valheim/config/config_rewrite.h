#pragma once
// The structured save: each change rewrites the value of every line of its key in its section
// that holds another value, and every other line keeps its bytes.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "valheim/config/config_records.h"

namespace tallowbox::valheim {

// The text with each changed line written as key, " = ", value and the old line's terminator (CRLF,
// LF or none); a line whose value already equals the change's stays as it is, and a leading
// byte-order mark stays. INVALID_CONFIG when a change matches no line, or when a key or value
// holds a carriage return or line feed (it would add lines the file's reader sees as settings or
// headers).
Result<std::string> apply_config_value_changes(std::string_view text, const std::vector<ConfigValueChange>& changes);

}  // namespace tallowbox::valheim
