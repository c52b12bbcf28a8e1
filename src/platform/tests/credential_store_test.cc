/*
 * Checks the rules that find and erase add on top of a backend, without touching a real credential
 * store. Each test sets the raw answer on a ScriptedStore, calls the public method and compares
 * what comes out.
 */
#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeno::platform {
namespace {

// A backend whose raw answers the test sets, to check the rules every backend shares.
class ScriptedStore final : public CredentialStore {
 public:
  CredentialLookup next_find;
  CredentialOutcome next_erase = CredentialOutcome::ok;

 protected:
  CredentialLookup find_impl(const CredentialKey&) override { return next_find; }
  CredentialOutcome store_impl(const CredentialKey&, std::string_view) override { return CredentialOutcome::ok; }
  CredentialOutcome erase_impl(const CredentialKey&) override { return next_erase; }
};

const CredentialKey kKey{"svc", "acct"};

TEST(CredentialStore, FindPassesUtf8SecretsAndRefusesOthers) {
  ScriptedStore store;
  // The outer spaces must survive, since find passes a secret on untrimmed.
  store.next_find = {CredentialOutcome::ok, "  spaced token  "};
  CredentialLookup found = store.find(kKey);
  EXPECT_EQ(found.outcome, CredentialOutcome::ok);
  EXPECT_EQ(found.secret, "  spaced token  ");

  // 0xE9 opens a three-byte UTF-8 sequence, but the string ends there, so the ok from the backend
  // must turn into other.
  store.next_find = {CredentialOutcome::ok, "caf\xE9"};
  found = store.find(kKey);
  EXPECT_EQ(found.outcome, CredentialOutcome::other);
  EXPECT_TRUE(found.secret.empty()) << "refused bytes must not travel further";
}

TEST(CredentialStore, FindPassesFailureClassesWithoutSecret) {
  ScriptedStore store;
  for (auto outcome : {CredentialOutcome::no_entry, CredentialOutcome::no_access, CredentialOutcome::platform_failure,
                       CredentialOutcome::other}) {
    // The backend hands over text along with a failure, which shows that find drops it rather than
    // relying on it being empty.
    store.next_find = {outcome, "leftover"};
    CredentialLookup found = store.find(kKey);
    EXPECT_EQ(found.outcome, outcome);
    EXPECT_TRUE(found.secret.empty());
  }
}

TEST(CredentialStore, EraseOfMissingEntryIsSuccess) {
  struct Row {
    CredentialOutcome raw;
    CredentialOutcome seen;
  };
  // Only no_entry changes on its way through erase; the other rows guard against a real failure
  // being reported as success.
  const Row rows[] = {
      {CredentialOutcome::ok, CredentialOutcome::ok},
      {CredentialOutcome::no_entry, CredentialOutcome::ok},
      {CredentialOutcome::no_access, CredentialOutcome::no_access},
      {CredentialOutcome::platform_failure, CredentialOutcome::platform_failure},
      {CredentialOutcome::other, CredentialOutcome::other},
  };
  ScriptedStore store;
  for (const auto& row : rows) {
    store.next_erase = row.raw;
    // The raw outcome is printed as a number to tell which row failed.
    EXPECT_EQ(store.erase(kKey), row.seen) << static_cast<int>(row.raw);
  }
}

}  // namespace
}  // namespace lumeno::platform
