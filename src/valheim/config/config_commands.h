#pragma once
// The command rows of the plugin configuration editor.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_config_commands();

}  // namespace tallowbox
