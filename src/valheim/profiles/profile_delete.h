#pragma once
// Deleting a Valheim profile: it loses its whole workspace folder unless its live session runs.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/valheim_storage.h"

namespace tallowbox::valheim {

// The workspace folder of `profile_id` removed (a link loses only itself); whether there was one.
// It first moves whole to a private name that the start-up sweep removes, so a kill never leaves
// part of it in place.
Result<bool> delete_profile_folder(const std::filesystem::path& profiles_dir, std::string_view profile_id);

// Refuses while the profile's live session runs (PROFILE_RUNNING), then removes its workspace;
// whether a folder was removed.
Result<bool> delete_valheim_profile(const std::filesystem::path& profiles_dir, ValheimSessionSlot& session_slot,
                                    const std::string& profile_id);

}  // namespace tallowbox::valheim
