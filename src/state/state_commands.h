#pragma once
// The command rows of the state store.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> state_commands();

}  // namespace tallowbox
