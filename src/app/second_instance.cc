/*
 * Answers a repeated launch by raising the window that already exists.
 */
#include "app/second_instance.h"

namespace lumeno::app {

void on_second_instance(shell::Shell& shell, const std::vector<std::string>& args, const std::string& cwd) {
  (void)args;
  (void)cwd;
  shell.bring_forward();
}

}  // namespace lumeno::app
