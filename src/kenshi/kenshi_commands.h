#pragma once
// The command rows of Kenshi profiles, Play and snapshots.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> kenshi_commands();

}  // namespace tallowbox
