#pragma once
// The application's own command handler: the five native commands the page calls by bare name.

#include "shell/call.h"

namespace lumeno::app {

/// Takes a call to one of the five native commands and answers it exactly once on its reply
/// channel. Returns false, without answering, for any other name; the shell then rejects the
/// call with its own not-found message.
bool app_invoke_handler(const shell::Call& call);

}  // namespace lumeno::app
