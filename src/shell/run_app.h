#pragma once
// The program: one copy per user, the application context built on its own thread, the set-up
// step, then the main window and the GTK event loop until the last window closes.
//
// Exit statuses: 0 after the event loop ends or after handing over to a running copy; 101 when the
// context cannot be built or the shell cannot start; 1 when set-up fails.

namespace tallowbox::shell {

int run_app(int argc, char** argv);

}  // namespace tallowbox::shell
