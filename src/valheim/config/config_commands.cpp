#include "valheim/config/config_commands.h"

#include "valheim/config/config_files.h"
#include "valheim/config/config_restore.h"
#include "valheim/config/config_save.h"
#include "valheim/session/valheim_session.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_config_commands() {
    using namespace valheim;
    // The writers ask the live-session guard, which takes the Valheim session slot.
    constexpr auto kSlot = kValheimSessionSlot;
    return {
        ipc::sync_command<&list_valheim_configs>("list_valheim_configs", {"profileId"}),
        ipc::sync_command<&load_valheim_config>("load_valheim_config", {"profileId", "fileName"}),
        ipc::waits_for(kSlot, ipc::sync_command<&save_valheim_config>("save_valheim_config", {"profileId", "request"})),
        ipc::waits_for(kSlot, ipc::sync_command<&restore_valheim_pack_defaults>(
                                  "restore_valheim_pack_defaults", {"profileId", "fileName", "expectedHash"})),
        ipc::waits_for(kSlot, ipc::sync_command<&restore_valheim_mod_defaults>(
                                  "restore_valheim_mod_defaults", {"profileId", "fileName", "expectedHash"})),
    };
}

}  // namespace tallowbox
