/*
 * Builds the table that ties each Valheim session command's name to its handler. The launch and
 * the status, log and resource commands wait for the session slot's name, so they run one after
 * another and none of them looks at the slot halfway through a launch. The two window commands do
 * not wait for it.
 */
#include "valheim/session_commands.h"

#include "valheim/session/session_logs.h"
#include "valheim/session/session_resources.h"
#include "valheim/session/session_window.h"
#include "valheim/session/valheim_launch.h"
#include "valheim/session/valheim_session.h"
#include "valheim/session_status.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_session_commands() {
    using namespace valheim;
    constexpr auto kSlot = kValheimSessionSlot;
    // The argument names stand in the order of the handler's last parameters, so both must change
    // together.
    return {
        ipc::waits_for(kSlot, ipc::sync_command<&launch_valheim>(
                                  "launch_valheim", {"installationPath", "profileId", "profileName", "packId", "mode"})),
        ipc::waits_for(kSlot, ipc::sync_command<&valheim_session_status>("valheim_session_status")),
        ipc::waits_for(kSlot, ipc::sync_command<&valheim_session_log>("valheim_session_log")),
        ipc::waits_for(kSlot, ipc::sync_command<&valheim_session_resources>("valheim_session_resources")),
        ipc::async_command<&open_valheim_session_window>("open_valheim_session_window", {"profileName"}),
        ipc::async_command<&dismiss_valheim_session_window>("dismiss_valheim_session_window"),
    };
}

}  // namespace tallowbox
