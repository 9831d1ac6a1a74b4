#pragma once
// The name a mod folder is installed under in the game's shared mods folder, and the rule for it:
// every check judges the folder by this name, the one that is written and answered.

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

namespace tallowbox::kenshi {

// The source's last named component (trailing separators and "." passed over), trimmed of white
// space at both ends, its bytes as they are; none for a root, a path ending in "..", or a name of
// white space only. A source named " Dark " is installed as Dark.
std::optional<std::string> mod_folder_name(const std::filesystem::path& source);

// mod_folder_name when the install can write it as it is; MOD_SOURCE_INVALID otherwise: no name,
// ".", "..", "/", "\", ":" or a control character, a name that is not UTF-8 (it would be answered
// and listed as a text with U+FFFD that names no folder), or one starting like the folders the
// program keeps for itself (core/files/private_names.h), which every listing of the mods folder
// passes over.
Result<std::string> checked_mod_folder_name(const std::filesystem::path& source);

}  // namespace tallowbox::kenshi
