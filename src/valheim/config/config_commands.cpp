/*
 * Connects the page's configuration commands to the functions that do the work. Each body picks
 * the profiles folder, and for writers the session slot, out of the shared storage and returns the
 * callee's result or error unchanged. The table at the end binds those bodies to command names and
 * argument names, and wraps the three writers so they wait for slots before they run.
 */
#include "valheim/config/config_commands.h"

#include "valheim/config/config_files.h"
#include "valheim/config/config_restore.h"
#include "valheim/config/config_save.h"
#include "valheim/profiles/profile_workspace.h"
#include "valheim/session/valheim_session.h"
#include "valheim/valheim_storage.h"

namespace tallowbox {
namespace {

// Each body takes its folders and slots from the storage and hands the work to its module.
using namespace valheim;

Result<ConfigFileList> list_configs_command(ValheimStorage& storage, const std::string& profile_id) {
    return list_plugin_config_files(storage.profiles_dir, profile_id);
}

Result<ConfigDocument> load_config_command(ValheimStorage& storage, const std::string& profile_id,
                                           const std::string& file_name) {
    return load_plugin_config_file(storage.profiles_dir, profile_id, file_name);
}

// The session slot goes along with the folder because a writer has to know whether the profile is
// live; the two readers above do without it.
Result<ConfigSaveResult> save_config_command(ValheimStorage& storage, const std::string& profile_id,
                                             const ConfigSaveRequest& request) {
    return save_valheim_config(storage.profiles_dir, storage.session_slot, profile_id, request);
}

// The file name and the hash are both plain strings, so swapping them would still compile; keep
// this order the same here, in the callee and in the command row.
Result<ConfigSaveResult> restore_pack_defaults_command(ValheimStorage& storage, const std::string& profile_id,
                                                       const std::string& file_name, const std::string& expected_hash) {
    return restore_valheim_pack_defaults(storage.profiles_dir, storage.session_slot, profile_id, file_name,
                                         expected_hash);
}

Result<ConfigSaveResult> restore_mod_defaults_command(ValheimStorage& storage, const std::string& profile_id,
                                                      const std::string& file_name, const std::string& expected_hash) {
    return restore_valheim_mod_defaults(storage.profiles_dir, storage.session_slot, profile_id, file_name,
                                        expected_hash);
}

}  // namespace

std::vector<ipc::CommandRow> valheim_config_commands() {
    // The writers take their profile's slot, then ask the live-session guard, which takes the
    // Valheim session slot.
    auto writer = [](ipc::CommandRow row) {
        // The profile slot is the outer wrapper and the session slot the inner one. Keep that
        // nesting for each writer, so that no two of them take the slots in opposite orders and
        // wait on each other.
        return ipc::waits_for_each(kValheimProfileSlot, "profileId",
                                   ipc::waits_for(kValheimSessionSlot, std::move(row)));
    };
    // The names in braces line up with the body's parameters after the storage, in order. Listing
    // and loading stay outside the writer wrapper, since they change nothing on disk.
    return {
        ipc::sync_command<&list_configs_command>("list_valheim_configs", {"profileId"}),
        ipc::sync_command<&load_config_command>("load_valheim_config", {"profileId", "fileName"}),
        writer(ipc::sync_command<&save_config_command>("save_valheim_config", {"profileId", "request"})),
        writer(ipc::sync_command<&restore_pack_defaults_command>("restore_valheim_pack_defaults",
                                                                 {"profileId", "fileName", "expectedHash"})),
        writer(ipc::sync_command<&restore_mod_defaults_command>("restore_valheim_mod_defaults",
                                                                {"profileId", "fileName", "expectedHash"})),
    };
}

}  // namespace tallowbox
