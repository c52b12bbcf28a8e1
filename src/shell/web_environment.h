#pragma once
// WebKit reads its environment when the web context starts: WEBKIT_INSPECTOR_SERVER and
// WEBKIT_INSPECTOR_HTTP_SERVER serve the page to any program on a loopback port, where it can
// run script beside the bridge and read the session; others loosen the web processes' sandbox,
// load other code into them, log their traffic or change the script engine (JSC_*). A build
// that ships must open to none of that, whoever started it, so production starts from an
// environment that holds only the variables that choose how the page is drawn.

#include <string_view>

namespace lumeno::shell {

/// Whether production keeps the variable `name` (given without its value): everything but
/// WebKit's and its script engine's own variables, and of those only the drawing switches.
bool production_keeps_variable(std::string_view name);

/// Removes from this process's environment every variable production does not keep. Call before
/// any other thread runs and before any WebKit object exists.
void clear_webkit_environment();

}  // namespace lumeno::shell
