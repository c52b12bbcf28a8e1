/*
 * Matches a page call against a fixed table of names and runs the handler found there.
 * app_invoke_handler supplies the process-wide dependencies and passes on to handle_app_command,
 * which can also be given others. Token handlers read their arguments, then answer with the result
 * of the token function; store handlers pass the whole call on to atomic_store, which does the
 * answering.
 */
#include "app/invoke_handler.h"

#include <memory>
#include <string>

#include "platform/data_dir.h"

namespace lumeno::app {
namespace {

void token_get_command(const shell::Call& call, const CommandDeps& deps) {
  Result<std::string> origin = shell::string_arg(call.args, "origin");
  // A missing or mistyped origin ends the call here, with one rejection and no keychain access.
  if (!origin) return call.reply->reject(origin.error().code);
  call.reply->answer(token_get(deps.tokens, deps.credentials, *origin));
}

void token_set_command(const shell::Call& call, const CommandDeps& deps) {
  // Both arguments are read before any check, so a missing token never reaches the keychain.
  Result<std::string> origin = shell::string_arg(call.args, "origin");
  if (!origin) return call.reply->reject(origin.error().code);
  Result<std::string> token = shell::string_arg(call.args, "token");
  if (!token) return call.reply->reject(token.error().code);
  call.reply->answer(token_set(deps.tokens, deps.credentials, *origin, *token));
}

void token_clear_command(const shell::Call& call, const CommandDeps& deps) {
  Result<std::string> origin = shell::string_arg(call.args, "origin");
  if (!origin) return call.reply->reject(origin.error().code);
  call.reply->answer(token_clear(deps.tokens, deps.credentials, *origin));
}

void store_claim_command(const shell::Call& call, const CommandDeps& deps) {
  atomic_store::store_claim(call, deps.store_dir);
}

void store_read_command(const shell::Call& call, const CommandDeps& deps) {
  atomic_store::store_read(call, deps.store_dir);
}

void store_write_command(const shell::Call& call, const CommandDeps& deps) {
  atomic_store::store_write(call, deps.store_dir);
}

// Staging needs only the shared pieces; store_write_pieces below needs them and the folder to
// write them to.
void store_stage_command(const shell::Call& call, const CommandDeps& deps) {
  atomic_store::store_stage(call, deps.staged);
}

void store_write_pieces_command(const shell::Call& call, const CommandDeps& deps) {
  atomic_store::store_write_pieces(call, deps.staged, deps.store_dir);
}

struct Command {
  std::string_view name;
  void (*run)(const shell::Call&, const CommandDeps&);
};

constexpr Command kCommands[] = {
    {"token_get", token_get_command},   {"token_set", token_set_command},     {"token_clear", token_clear_command},
    {"store_claim", store_claim_command}, {"store_read", store_read_command}, {"store_write", store_write_command},
    {"store_stage", store_stage_command}, {"store_write_pieces", store_write_pieces_command},
};

}  // namespace

bool handle_app_command(const shell::Call& call, const CommandDeps& deps) {
  for (const Command& command : kCommands) {
    // The match is exact, case and spaces included, so at most one handler runs and answers.
    if (call.name == command.name) {
      command.run(call, deps);
      return true;
    }
  }
  return false;
}

bool app_invoke_handler(const shell::Call& call) {
  // Token commands run on the main thread only, so one store serves every call.
  static const std::unique_ptr<platform::CredentialStore> keychain = platform::make_system_credential_store();
  // Kept across calls so that store_write_pieces can find what earlier store_stage calls put
  // there.
  static atomic_store::StagedPieces staged;
  // Refers to the keychain and the pieces above, so both must be initialised first.
  static const CommandDeps deps{*keychain, build_token_settings(), platform::app_data_folder, staged};
  return handle_app_command(call, deps);
}

}  // namespace lumeno::app
