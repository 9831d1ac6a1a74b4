#pragma once
// A file step that failed for want of room, and the words that tell the player so: shared by
// every game's writers and the downloads, so a full disk reads alike wherever it stops one.

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/command_error.h"
#include "core/display_path.h"
#include "core/files/unsynced_change.h"

namespace tallowbox {

// Whether the step failed for want of room: the disk, or the user's share of it, is full.
inline bool disk_full(const std::error_code& error) {
    return error == std::errc::no_space_on_device || error == std::error_condition(EDQUOT, std::generic_category());
}

// "There is no space left on the disk that holds <folder>: free some space there."
inline std::string no_space_left(const std::filesystem::path& folder) {
    return "There is no space left on the disk that holds " + display_path(folder) + ": free some space there.";
}

// A writer's own code and words for a step that failed, with no_space_left(folder) after them when
// want of room was the cause, so a full disk is never taken for another fault; a change that stands
// but may not be on the disk (core/files/unsynced_change.h) is told as such under the writer's code.
inline CommandError write_failed(const ErrorText& failed, const std::error_code& cause,
                                 const std::filesystem::path& folder) {
    if (is_unsynced_change(cause)) return command_error(failed.code, unsynced_change_text(folder, cause));
    if (!disk_full(cause)) return command_error(failed);
    return command_error(failed.code, std::string(failed.message) + " " + no_space_left(folder));
}

}  // namespace tallowbox
