#pragma once
// The command rows of Valheim live sessions: the launch, its status, log and resources, and the
// live session window.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_session_commands();

}  // namespace tallowbox
