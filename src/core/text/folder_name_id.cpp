/*
 * Checks ids byte by byte against a short list of ASCII characters before they become part of a
 * path. With no separator, dot or colon allowed, an accepted id adds exactly one folder below its
 * parent.
 */
#include "core/text/folder_name_id.h"

namespace tallowbox {

bool is_folder_name_id(std::string_view id) {
    // The loop below would let an empty text through, and joining that would name the parent
    // folder itself.
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_';
        if (!allowed) return false;
    }
    return true;
}

// An id of 120 characters passes and one of 121 does not; the cheap length test comes first.
bool is_profile_id(std::string_view id) { return id.size() <= kMaxProfileIdLength && is_folder_name_id(id); }

Result<std::string> validate_profile_id(std::string_view profile_id) {
    if (!is_profile_id(profile_id)) return command_error("INVALID_PROFILE", "This profile cannot be opened on disk.");
    return std::string(profile_id);
}

Result<std::filesystem::path> profile_folder(const std::filesystem::path& profiles_dir, std::string_view profile_id) {
    auto id = validate_profile_id(profile_id);
    if (!id) return std::move(id).error();
    return profiles_dir / *id;
}

}  // namespace tallowbox
