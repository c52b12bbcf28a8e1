/*
 * Wraps the raw backend calls so that callers get a secret only with ok and as valid UTF-8, and a
 * missing entry erases as success.
 */
#include "platform/credential_store.h"

#include "platform/utf8.h"

namespace lumeno::platform {

CredentialLookup CredentialStore::find(const CredentialKey& key) {
  CredentialLookup found = find_impl(key);
  // Rebuilt without the secret, in case the backend filled it on failure.
  if (found.outcome != CredentialOutcome::ok) return {found.outcome, {}};
  if (!is_valid_utf8(found.secret)) return {CredentialOutcome::other, {}};
  return found;
}

CredentialOutcome CredentialStore::store(const CredentialKey& key, std::string_view secret) {
  return store_impl(key, secret);
}

CredentialOutcome CredentialStore::erase(const CredentialKey& key) {
  CredentialOutcome outcome = erase_impl(key);
  return outcome == CredentialOutcome::no_entry ? CredentialOutcome::ok : outcome;
}

}  // namespace lumeno::platform
