#pragma once
// The remedy a failure in Tallowbox's own data folder offers: the folder to look at, by its path.

#include <filesystem>
#include <string>

#include "core/display_path.h"

namespace tallowbox::kenshi {

// "Check the permissions of <folder> in Tallowbox's data folder."
inline std::string data_folder_hint(const std::filesystem::path& folder) {
    return "Check the permissions of " + display_path(folder) + " in Tallowbox's data folder.";
}

}  // namespace tallowbox::kenshi
