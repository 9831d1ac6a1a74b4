#pragma once
// The command rows of RE_Kenshi provisioning.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> re_kenshi_commands();

}  // namespace tallowbox
