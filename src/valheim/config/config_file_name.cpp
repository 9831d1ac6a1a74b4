#include "valheim/config/config_file_name.h"

#include <algorithm>

#include "core/text/unicode.h"

namespace tallowbox::valheim {

Result<std::string> validate_config_file_name(std::string_view name) {
    static constexpr std::string_view kRefusedParts[] = {"..", "\\", ":", std::string_view("\0", 1)};
    auto trimmed = trim_white_space(name);
    bool refused = false;
    for (auto part : kRefusedParts) refused = refused || trimmed.find(part) != std::string_view::npos;
    // Every step of a path below the folder names something: no empty step (a leading, doubled or
    // trailing "/") and no ".".
    for (std::size_t start = 0; !refused && start <= trimmed.size();) {
        auto end = std::min(trimmed.find('/', start), trimmed.size());
        auto step = trimmed.substr(start, end - start);
        refused = step.empty() || step == ".";
        start = end + 1;
    }
    if (refused) return command_error("INVALID_CONFIG", "That configuration file name is not allowed.");
    return std::string(trimmed);
}

}  // namespace tallowbox::valheim
