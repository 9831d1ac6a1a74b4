#pragma once
// The recorded changes of a Valheim profile (core/files/recorded_change.h): a copy of the BepInEx
// runtime keeps its holder in the profile's BepInEx folder, a catalog or pack install in the
// workspace. What one left (a kill, a disk that failed) is settled before the next change of the same
// profile and at start-up.

#include <cstddef>
#include <filesystem>

#include "core/command_error.h"
#include "core/files/recorded_change.h"
#include "core/files/replace_folder.h"

namespace tallowbox::valheim {

// Before a change of `workspace`: what an earlier change of it left is ended first, so two never mix.
void settle_earlier_profile_changes(const std::filesystem::path& workspace);

// At start-up, before the sweep of private folders: each workspace's and its BepInEx folder's, of
// holders last changed before `started` (a link to a workspace is not one of ours). Answers how many
// were settled.
std::size_t settle_interrupted_profile_changes(const std::filesystem::path& profiles_dir,
                                               std::filesystem::file_time_type started);

// The answer to a recorded change of a profile that failed: `failed` for its cause, but a file another
// program changed meanwhile is named, under CONFIG_CHANGED; and a change that could not be put back
// says that the profile is incomplete until the next start puts it back.
CommandError profile_change_failed(const RecordedChangeFailure& failure, const ReplaceFailure& failed);

}  // namespace tallowbox::valheim
