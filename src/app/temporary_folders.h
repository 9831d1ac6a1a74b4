#pragma once
// Every folder of the data folder in which this program creates temporary files
// (core/files/new_names.h): atomic replacements, atomic copies, downloads and extractions write a temporary file there
// and rename it. A kill between the two leaves the temporary file behind; start-up sweeps exactly these folders
// (core/files/leftover_temporaries.h). A writer that makes temporary files anywhere else adds its row to the table in
// temporary_folders.cpp.

#include <filesystem>
#include <vector>

#include "app/app_storage.h"

namespace tallowbox {

// The folders that exist now, from the table; a "each sub-folder" row lists the sub-folders
// there are at the time of the call.
std::vector<std::filesystem::path> temporary_folders(const AppStorage& storage);

}  // namespace tallowbox
