// The Valheim installation command rows (the Kenshi ones are in kenshi_commands.cpp).

#include "discovery/valheim_commands.h"
#include "discovery/valheim_records_json.h"
#include "ipc/command_table.h"

namespace tallowbox {

std::vector<ipc::CommandRow> discovery_commands() {
    return {
        ipc::sync_command<&discover_valheim_installations_command>("discover_valheim_installations"),
        ipc::sync_command<&inspect_valheim_installation_command>("inspect_valheim_installation", {"path"}),
    };
}

}  // namespace tallowbox
