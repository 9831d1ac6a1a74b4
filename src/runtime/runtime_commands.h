#pragma once
// The command rows of runtime provisioning.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> runtime_commands();

}  // namespace tallowbox
