/*
 * Binds the command names the page calls to the functions that do the work. The launch, status,
 * log and resource rows go through small adapters, which pick the folders and slots they need out
 * of ValheimStorage and return the module's result unchanged. The two window rows bind their
 * functions directly, because those need the application handle and nothing from the storage.
 */
#include "valheim/session/session_commands.h"

#include "valheim/session/session_logs.h"
#include "valheim/session/session_resources.h"
#include "valheim/session/session_window.h"
#include "valheim/session/valheim_launch.h"
#include "valheim/session/valheim_session.h"
#include "valheim/session/session_status.h"
#include "valheim/valheim_storage.h"

namespace tallowbox {
namespace {

// Each body takes its folders and slots from the storage and hands the work to its module.
using namespace valheim;

// The parameters after app and storage stand in the same order as the argument names in this
// command's row, so a change to one list must be made in the other.
Result<ValheimLaunchResult> launch_command(ipc::AppHandle& app, ValheimStorage& storage,
                                           const std::string& installation_path, const std::string& profile_id,
                                           const std::string& profile_name, const std::optional<std::string>& pack_id,
                                           const std::string& mode) {
    return launch_valheim(app, storage.packs_dir, storage.profiles_dir, storage.session_slot, installation_path,
                          profile_id, profile_name, pack_id, mode);
}

Result<ValheimSessionStatus> session_status_command(ValheimStorage& storage) {
    return valheim_session_status(storage.session_slot);
}

Result<ValheimSessionLog> session_log_command(ValheimStorage& storage) {
    return valheim_session_log(storage.session_slot);
}

Result<ValheimSessionResources> session_resources_command(ValheimStorage& storage) {
    // Passes both slots unlocked; the callee locks the session first and the sampler inside it.
    return valheim_session_resources(storage.session_slot, storage.process_usage_sampler);
}

}  // namespace

std::vector<ipc::CommandRow> valheim_session_commands() {
    // The rows under this slot all end in code that locks storage.session_slot. The window rows
    // stay outside it because they do not touch the session.
    constexpr auto kSlot = kValheimSessionSlot;
    return {
        ipc::waits_for(kSlot, ipc::sync_command<&launch_command>("launch_valheim", {"installationPath", "profileId",
                                                                                    "profileName", "packId", "mode"})),
        ipc::waits_for(kSlot, ipc::sync_command<&session_status_command>("valheim_session_status")),
        ipc::waits_for(kSlot, ipc::sync_command<&session_log_command>("valheim_session_log")),
        ipc::waits_for(kSlot, ipc::sync_command<&session_resources_command>("valheim_session_resources")),
        ipc::async_command<&open_valheim_session_window>("open_valheim_session_window", {"profileName"}),
        ipc::async_command<&dismiss_valheim_session_window>("dismiss_valheim_session_window"),
    };
}

}  // namespace tallowbox
