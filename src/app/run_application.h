#pragma once
// The host's life from process start to exit.

namespace lumeno::app {

/// Assembles the shell (invoke key, facilities in order, setup hook, command handler), builds
/// the application context on its own thread, and runs the event loop until the window "main"
/// is gone. Returns normally for exit status 0; every start-up failure ends the process with
/// status 101 and one line on standard error. `argv` goes to the single-instance guard (which
/// forwards a second launch) and to the deep-link facility.
void run_application(int argc, char** argv);

}  // namespace lumeno::app
