#pragma once
// The command rows of the desktop sign-in, the saved session and the external-link opener.

#include <vector>

#include "ipc/command_row.h"

namespace tallowbox {

std::vector<ipc::CommandRow> auth_commands();

}  // namespace tallowbox
