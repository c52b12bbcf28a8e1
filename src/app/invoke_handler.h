#pragma once
// The application's own command handler: the native commands the page calls by bare name.

#include "atomic_store/store_commands.h"
#include "app/token_commands.h"
#include "platform/credential_store.h"
#include "shell/call.h"

namespace lumeno::app {

/// Takes a call to one of the native commands and answers it exactly once on its reply
/// channel. Returns false, without answering, for any other name; the shell then rejects the
/// call with its own not-found message.
bool app_invoke_handler(const shell::Call& call);

/// What the commands work against. app_invoke_handler uses the system keychain, this build's
/// token settings and the application data directory; tests pass their own.
struct CommandDeps {
  platform::CredentialStore& credentials;
  TokenSettings tokens;
  atomic_store::StoreDirResolver store_dir;
  atomic_store::StagedPieces& staged;
};

/// app_invoke_handler over the given dependencies. Token commands answer before returning;
/// store commands start their task and return at once.
bool handle_app_command(const shell::Call& call, const CommandDeps& deps);

}  // namespace lumeno::app
