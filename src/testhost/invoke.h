#pragma once
// One page call over HTTP, answered the way the shell answers a call of its window's page:
//
//   in:  {"window": "main", "cmd": "app_info", "args": {...}}   (window defaults to "main", args to {})
//   out: {"ok": <value>} | {"error": {"code": ..., "message": ...}} | {"refused": "<text>"}
//
// The page counts as one of the application's own origin. The command host checks the call first;
// the shell's own commands ("plugin:...") go to the recorded shell, the others to the dispatcher.

#include <string>
#include <string_view>

#include "ipc/command_host.h"
#include "testhost/recorded_shell.h"

namespace tallowbox::testhost {

// Waits for the command's answer.
std::string answer_invoke(ipc::CommandHost& commands, RecordedShell& shell, std::string_view body);

}  // namespace tallowbox::testhost
