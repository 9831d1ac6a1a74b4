// The command rows of this subsystem (see ipc/command_row.h for how to declare one).

#include "ipc/command_table.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_config_commands() { return {}; }

}  // namespace tallowbox
