/*
 * Each operation first records the call, then returns the forced outcome if there is one, and only
 * then touches the map. Tests seed and inspect the public fields directly, which adds nothing to
 * the count.
 */
#pragma once
// An in-memory credential store that counts its calls and can be told to fail.

#include <map>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace lumeno::testing {

class FakeCredentialStore final : public platform::CredentialStore {
 public:
  std::map<std::string, std::string> entries;  // account -> secret
  std::optional<platform::CredentialOutcome> fail_with;
  int calls = 0;
  // Recorded for checks only: the map is keyed by account alone, so two services with one account
  // share an entry.
  std::string last_service;

 protected:
  platform::CredentialLookup find_impl(const platform::CredentialKey& key) override {
    note(key);
    if (fail_with) return {*fail_with, {}};
    auto it = entries.find(key.account);
    if (it == entries.end()) return {platform::CredentialOutcome::no_entry, {}};
    return {platform::CredentialOutcome::ok, it->second};
  }
  platform::CredentialOutcome store_impl(const platform::CredentialKey& key, std::string_view secret) override {
    note(key);
    if (fail_with) return *fail_with;
    entries[key.account] = std::string(secret);
    return platform::CredentialOutcome::ok;
  }
  platform::CredentialOutcome erase_impl(const platform::CredentialKey& key) override {
    note(key);
    if (fail_with) return *fail_with;
    // map::erase returns how many entries went, 0 or 1, so erasing one account twice gives ok,
    // then no_entry.
    return entries.erase(key.account) ? platform::CredentialOutcome::ok : platform::CredentialOutcome::no_entry;
  }

 private:
  void note(const platform::CredentialKey& key) {
    ++calls;
    last_service = key.service;
  }
};

}  // namespace lumeno::testing
