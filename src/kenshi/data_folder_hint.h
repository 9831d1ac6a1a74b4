#pragma once
// The remedy a failed file step offers: on a full disk, that it is full and where; in Tallowbox's
// own data folder otherwise, the folder whose permissions to look at.

#include <filesystem>
#include <string>
#include <system_error>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/fs_error.h"

namespace tallowbox::kenshi {

// no_space_left when `error` says the disk is full, else "Check the permissions of <folder> in
// Tallowbox's data folder."
inline std::string data_folder_hint(const std::filesystem::path& folder, const std::error_code& error = {}) {
    if (disk_full(error)) return no_space_left(folder);
    return "Check the permissions of " + display_path(folder) + " in Tallowbox's data folder.";
}

// Why a step on the data folder `folder` failed: no_space_left on a full disk, the permissions to
// look at when it was denied, else the system's own words; never a remedy that does not fit.
inline std::string data_folder_cause(const std::filesystem::path& folder, const std::error_code& error) {
    if (disk_full(error) || classify_fs_error(error) == FsErrorKind::kPermissionDenied) {
        return data_folder_hint(folder, error);
    }
    return "The system answered: " + error.message() + ".";
}

}  // namespace tallowbox::kenshi
