#pragma once
// The command rows of Valheim profiles, the local pack library and catalog installs.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> valheim_pack_commands();

}  // namespace tallowbox
