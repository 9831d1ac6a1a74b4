#include "valheim/config/config_file_name.h"

#include "core/text/unicode.h"

namespace tallowbox::valheim {

Result<std::string> validate_config_file_name(std::string_view name) {
    static constexpr std::string_view kRefusedParts[] = {"..", "/", "\\", ":", std::string_view("\0", 1)};
    auto trimmed = trim_white_space(name);
    bool refused = trimmed.empty() || trimmed == ".";
    for (auto part : kRefusedParts) refused = refused || trimmed.find(part) != std::string_view::npos;
    if (refused) return command_error("INVALID_CONFIG", "That configuration file name is not allowed.");
    return std::string(trimmed);
}

}  // namespace tallowbox::valheim
