#pragma once
// What the running instance does when the application is launched again.

#include <string>
#include <vector>

#include "shell/shell.h"

namespace lumeno::app {

/// Brings the window "main" forward (unminimise, show, focus); the launch's arguments and
/// working directory are ignored. Nothing happens when the window is already gone.
void on_second_instance(shell::Shell& shell, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace lumeno::app
