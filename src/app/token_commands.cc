/*
 * Keeps, reads and removes one secret per allowed origin in a credential store supplied by the
 * caller. Every command turns the origin into a store key through token_key before it touches the
 * store, so an origin outside the allow-list never reaches it. A store outcome that is not a
 * success then becomes an error code through keychain_error, except that a read treats a missing
 * entry as a normal null reply.
 */
#include "app/token_commands.h"

namespace lumeno::app {
namespace {

using platform::CredentialOutcome;

Result<platform::CredentialKey> token_key(const TokenSettings& settings, std::string_view origin) {
  Result<std::string> account = keychain_account(origin, settings.allowed_origins);
  if (!account) return account.error();
  return platform::CredentialKey{std::string(settings.service), std::move(*account)};
}

}  // namespace

TokenSettings build_token_settings() { return {config::kIdentifier, ALLOWED_TOKEN_ORIGINS}; }

Result<std::string> keychain_account(std::string_view origin, std::span<const std::string_view> allowed) {
  // An empty allow-list skips the loop, so every origin is refused.
  for (std::string_view entry : allowed) {
    if (origin == entry) return std::string(kTokenAccountPrefix) + "@" + std::string(origin);
  }
  return fail("invalid_origin");
}

Error keychain_error(CredentialOutcome outcome) {
  switch (outcome) {
    case CredentialOutcome::no_access:
      return fail("keychain_denied");
    case CredentialOutcome::platform_failure:
      return fail("keychain_unavailable");
    // Named without a default label, so a compiler's switch warning can point out a newly added
    // outcome.
    case CredentialOutcome::ok:
    case CredentialOutcome::no_entry:
    case CredentialOutcome::other:
      break;
  }
  return fail("keychain_failed");
}

Result<nlohmann::json> token_get(const TokenSettings& settings, platform::CredentialStore& store,
                                 std::string_view origin) {
  Result<platform::CredentialKey> key = token_key(settings, origin);
  if (!key) return key.error();
  platform::CredentialLookup found = store.find(*key);
  // Has to come before the general check, which would turn a missing token into "keychain_failed".
  if (found.outcome == CredentialOutcome::no_entry) return nlohmann::json(nullptr);
  if (found.outcome != CredentialOutcome::ok) return keychain_error(found.outcome);
  return nlohmann::json(std::move(found.secret));
}

Result<nlohmann::json> token_set(const TokenSettings& settings, platform::CredentialStore& store,
                                 std::string_view origin, std::string_view token) {
  if (token.empty()) return fail("empty_token");
  Result<platform::CredentialKey> key = token_key(settings, origin);
  if (!key) return key.error();
  CredentialOutcome stored = store.store(*key, token);
  if (stored != CredentialOutcome::ok) return keychain_error(stored);
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> token_clear(const TokenSettings& settings, platform::CredentialStore& store,
                                   std::string_view origin) {
  Result<platform::CredentialKey> key = token_key(settings, origin);
  if (!key) return key.error();
  CredentialOutcome erased = store.erase(*key);
  // There is no branch for no_entry here, so the null reply for an absent entry relies on erase
  // reporting ok.
  if (erased != CredentialOutcome::ok) return keychain_error(erased);
  return nlohmann::json(nullptr);
}

}  // namespace lumeno::app
