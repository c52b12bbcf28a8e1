#pragma once
// The operating system's credential store, seen as generic-password entries keyed by
// (service, account). Backends sort every platform status into one of a few classes; callers
// decide what each class means for them. A backend never returns operating-system text.
//
// One backend file per platform: credential_store_libsecret.cc on Linux.

#include <memory>
#include <string>
#include <string_view>

namespace lumeno::platform {

struct CredentialKey {
  std::string service;
  std::string account;
};

/// How one credential-store call ended.
enum class CredentialOutcome {
  ok,
  /// The store answered, and there is no entry for the key.
  no_entry,
  /// The store is there but will not give access now: locked, refused, no default storage.
  no_access,
  /// The store could not be reached or failed in a way of its own.
  platform_failure,
  /// Anything else: an entry that is ambiguous or invalid, a secret that is not UTF-8.
  other,
};

/// A lookup's outcome; `secret` holds the entry's text only when `outcome` is ok.
struct CredentialLookup {
  CredentialOutcome outcome = CredentialOutcome::other;
  std::string secret;
};

/// Generic-password entries in the user's default credential storage. Implementations never
/// prompt: an entry that could only be reached through an interactive unlock reads as
/// `no_access`. Calls may block on the platform service; never call them while holding a lock.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  CredentialStore() = default;
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  /// The entry's secret as UTF-8 text; `no_entry` when there is none; `other` when the stored
  /// bytes are not valid UTF-8.
  CredentialLookup find(const CredentialKey& key);
  /// Adds the entry or replaces the secret of the existing one; never leaves two.
  CredentialOutcome store(const CredentialKey& key, std::string_view secret);
  /// Removes the entry; `ok` also when there was none.
  CredentialOutcome erase(const CredentialKey& key);

 protected:
  /// Raw bytes of the secret; the UTF-8 rule is applied by find() for every backend.
  virtual CredentialLookup find_impl(const CredentialKey& key) = 0;
  virtual CredentialOutcome store_impl(const CredentialKey& key, std::string_view secret) = 0;
  /// May return `no_entry`; erase() folds it into success.
  virtual CredentialOutcome erase_impl(const CredentialKey& key) = 0;
};

/// The platform's credential store (the Secret Service on Linux).
std::unique_ptr<CredentialStore> make_system_credential_store();

}  // namespace lumeno::platform
