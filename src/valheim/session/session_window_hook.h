#pragma once
// What a successful launch does about the live session window: it starts a task on the async
// runtime that opens or refreshes the window, without waiting for it. The shell installs the
// function that does so; without one (the test host, tests) a launch opens no window.

#include <string>

#include "ipc/app_handle.h"

namespace tallowbox::valheim {

// Runs on a task of the async runtime; reports its own failures in the log.
using SessionWindowHook = void (*)(ipc::AppHandle& app, const std::string& profile_name);

void set_session_window_hook(SessionWindowHook hook);

// Starts the task that runs the installed hook, and returns at once.
void start_session_window_task(ipc::AppHandle& app, std::string profile_name);

}  // namespace tallowbox::valheim
