#pragma once
// Saving a configuration file as whole text or as structured value changes, refused while the
// profile's game session is live and when the file changed since the caller loaded it.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "valheim/config/config_records.h"

namespace tallowbox::valheim {

// `running`: the live-session guard's answer for this profile.
Result<ConfigSaveResult> save_plugin_config_file(const std::filesystem::path& profiles_dir, std::string_view profile_id,
                                                 const ConfigSaveRequest& request, bool running);

// Command body.
Result<ConfigSaveResult> save_valheim_config(const std::filesystem::path& profiles_dir,
                                             ValheimSessionSlot& session_slot, const std::string& profile_id,
                                             const ConfigSaveRequest& request);

}  // namespace tallowbox::valheim
