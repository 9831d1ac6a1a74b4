#pragma once
// The rule for ids that name a folder: profile ids, and pack ids before they are joined to a path.

#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox::valheim {

// True for a non-empty text of ASCII letters, digits, "-" and "_" other than "." and "..".
bool is_folder_name_id(std::string_view id);

// The id trimmed of white space when it passes the rule; else INVALID_PROFILE.
Result<std::string> validate_profile_id(std::string_view profile_id);

}  // namespace tallowbox::valheim
