/*
 * Checks ids against a short list of ASCII characters, so an accepted id holds no path separator
 * and names a single folder.
 */
#include "valheim/profile_id.h"

#include "core/text/unicode.h"

namespace tallowbox::valheim {

bool is_folder_name_id(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
        if (!allowed) return false;
    }
    return true;
}

Result<std::string> validate_profile_id(std::string_view profile_id) {
    // Trimmed before the check: " abc " gives "abc", but "a b" is refused for its inner space.
    auto trimmed = trim_white_space(profile_id);
    if (!is_folder_name_id(trimmed)) {
        return command_error("INVALID_PROFILE", "This profile cannot be opened on disk.");
    }
    return std::string(trimmed);
}

}  // namespace tallowbox::valheim
