#include "app/invoke_handler.h"

namespace lumeno::app {

bool app_invoke_handler(const shell::Call& call) {
  (void)call;
  return false;
}

}  // namespace lumeno::app
