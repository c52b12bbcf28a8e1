#pragma once
// What the system's own menu items do on this system: editing commands in the web view,
// the window's minimise, maximise and close, and the About panel.

#include "facilities/menu_native.h"
#include "shell/facility.h"

namespace lumeno::facilities::menu {

/// Runs predefined items against the shell's window "main" and its web view as they are when
/// the item is chosen; nothing happens while there is no window.
PredefinedRunner predefined_runner(shell::ShellServices& services);

}  // namespace lumeno::facilities::menu
