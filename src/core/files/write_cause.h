#pragma once
// Why a write into a folder failed, in words the player can act on: which disk is full, which
// folder may not be written, or else the system's own words. Said after the writer's own sentence.

#include <filesystem>
#include <string>
#include <system_error>

#include "core/display_path.h"
#include "core/files/disk_full.h"
#include "core/files/fs_error.h"

namespace tallowbox {

inline std::string write_failure_cause(const std::filesystem::path& folder, const std::error_code& error) {
    if (disk_full(error)) return no_space_left(folder);
    if (classify_fs_error(error) == FsErrorKind::kPermissionDenied) {
        return "Tallowbox may not write to " + display_path(folder) + ": check its permissions.";
    }
    if (error == std::errc::read_only_file_system) {
        return "The disk that holds " + display_path(folder) + " is read-only.";
    }
    return "The system answered: " + error.message() + ".";
}

}  // namespace tallowbox
