#pragma once
// The rule for ids that name a folder: profile ids, and pack ids before they are joined to a path.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tallowbox {

// The longest profile id the page lets a user keep; longer ones would only fail later in the
// file system with a misleading text.
inline constexpr std::size_t kMaxProfileIdLength = 120;

// True for a non-empty text of ASCII letters, digits, "-" and "_" other than "." and "..".
bool is_folder_name_id(std::string_view id);

// A folder-name id of at most kMaxProfileIdLength characters, used exactly as given.
bool is_profile_id(std::string_view id);

// The id itself when it is a profile id; else INVALID_PROFILE. An id with white space around it is
// refused rather than trimmed, so the session record, the live-session guard and the folder can
// never disagree about which profile an id names.
Result<std::string> validate_profile_id(std::string_view profile_id);

// <profiles_dir>/<profile id> for a profile id, else validate_profile_id's INVALID_PROFILE: the one
// way a profile id becomes a path.
Result<std::filesystem::path> profile_folder(const std::filesystem::path& profiles_dir, std::string_view profile_id);

}  // namespace tallowbox
