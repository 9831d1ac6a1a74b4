#pragma once
// Setting a configuration file back to a known state: every setting with a plugin default back
// to that default, or the whole file back to the pack's copy. Guarded like a save.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"
#include "valheim/valheim_storage.h"
#include "valheim/config/config_records.h"

namespace tallowbox::valheim {

struct RestoreRequest {
    std::string_view profile_id;
    std::string_view file_name;
    std::string_view expected_hash;  // the contentHash the caller loaded
    bool running = false;            // the live-session guard's answer for this profile
};

// Rewrites the value of every setting whose comments name a default value; CONFIG_DEFAULT_MISSING
// when none does.
Result<ConfigSaveResult> restore_plugin_default_values(const std::filesystem::path& profiles_dir,
                                                       const RestoreRequest& request);

// Replaces the file with its pack baseline; CONFIG_BASELINE_MISSING when there is none.
Result<ConfigSaveResult> restore_pack_default_file(const std::filesystem::path& profiles_dir,
                                                   const RestoreRequest& request);

// Command bodies.
Result<ConfigSaveResult> restore_valheim_mod_defaults(const std::filesystem::path& profiles_dir,
                                                      ValheimSessionSlot& session_slot, const std::string& profile_id,
                                                      const std::string& file_name, const std::string& expected_hash);
Result<ConfigSaveResult> restore_valheim_pack_defaults(const std::filesystem::path& profiles_dir,
                                                       ValheimSessionSlot& session_slot, const std::string& profile_id,
                                                       const std::string& file_name, const std::string& expected_hash);

}  // namespace tallowbox::valheim
