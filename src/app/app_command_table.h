#pragma once
// Every command the page can reach by name: the rows each subsystem declares in its own list
// function, joined into one table.

#include "ipc/command_table.h"

namespace tallowbox {

// Built once.
const ipc::CommandTable& app_command_table();

}  // namespace tallowbox
