#pragma once
// What the application's pages may call: every routed command whose row does not say otherwise
// (ipc::not_for_pages) and the shell's plugin commands, granted alike to the main window and the
// live session window. No other window is granted anything.

#include "ipc/permissions.h"

namespace tallowbox {

// Built once, from the application's command table.
const ipc::Permissions& page_permissions();

}  // namespace tallowbox
