#pragma once
// The test host's HTTP mode: binds 127.0.0.1:<port> (0: a free port), prints
// "listening on http://127.0.0.1:PORT/" as the first line of standard output, and serves until
// SIGTERM or SIGINT. Returns the process's exit code.

#include "assets/frontend_assets.h"
#include "ipc/command_host.h"
#include "testhost/options.h"
#include "testhost/recorded_shell.h"

namespace tallowbox::testhost {

// Blocks SIGTERM and SIGINT for this thread and every thread it starts later, so that serve()
// alone receives them. Call before any thread starts.
void hold_stop_signals();

int serve(const Options& options, const FrontendAssets& assets, ipc::CommandHost& commands, RecordedShell& shell);

}  // namespace tallowbox::testhost
