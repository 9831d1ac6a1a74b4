#pragma once
// A test hook, compiled only into the test build of the shell (tallowbox-shell-probe), never into
// the application: once the main window's page has loaded, it runs the script named by
// $TALLOWBOX_PROBE_SCRIPT in the page, prints "probe-result: <JSON>" and ends the program (see
// probe.cpp for the benchmark's idle mode and the window size for screenshots).

#include "shell/shell.h"

namespace tallowbox::shell {

#ifdef TALLOWBOX_SHELL_PROBE
void start_probe(Shell& shell, ShellWindow& window);
#else
inline void start_probe(Shell&, ShellWindow&) {}
#endif

}  // namespace tallowbox::shell
