/*
 * Pins down the token rules without a real keyring. Two tables cover the pure steps, from origin
 * to account name and from store outcome to error code; the fixture tests then run get, set and
 * clear against the in-memory store. A command checks its arguments before it calls the store, so
 * a call count of 0 proves that a refused request stopped early. Each test gets a fresh store,
 * whose map is seeded and read under account_, the same name the commands must build.
 */
#include "app/token_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/fake_credential_store.h"

namespace lumeno::app {
namespace {

using platform::CredentialOutcome;
using testing::FakeCredentialStore;

// The table rows hold spans over these arrays, not copies, so the arrays have to outlive every
// row.
constexpr std::string_view kProduction[] = {"https://desk.lumeno.app"};
constexpr std::string_view kDevelopment[] = {"http://localhost:3022"};

TEST(KeychainAccount, OriginMustEqualTheAllowedOriginByteForByte) {
  struct Row {
    const char* label;
    std::span<const std::string_view> allowed;
    std::string origin;
    bool accepted;
  };
  const Row rows[] = {
      // production flavour
      {"exact", kProduction, "https://desk.lumeno.app", true},
      {"trailing slash", kProduction, "https://desk.lumeno.app/", false},
      {"upper case", kProduction, "https://Desk.Lumeno.app", false},
      {"upper-case scheme", kProduction, "HTTPS://desk.lumeno.app", false},
      {"explicit port", kProduction, "https://desk.lumeno.app:443", false},
      {"plain http", kProduction, "http://desk.lumeno.app", false},
      {"with a path", kProduction, "https://desk.lumeno.app/desk", false},
      {"leading space", kProduction, " https://desk.lumeno.app", false},
      {"suffix host", kProduction, "https://desk.lumeno.app.evil.example", false},
      {"local dev origin", kProduction, "http://localhost:3022", false},
      {"local https origin", kProduction, "https://localhost", false},
      {"loopback address", kProduction, "http://127.0.0.1:3022", false},
      {"empty", kProduction, "", false},
      // development flavour
      {"dev exact", kDevelopment, "http://localhost:3022", true},
      {"dev trailing slash", kDevelopment, "http://localhost:3022/", false},
      {"dev other port", kDevelopment, "http://localhost:3023", false},
      {"dev loopback address", kDevelopment, "http://127.0.0.1:3022", false},
      {"dev https", kDevelopment, "https://localhost:3022", false},
      {"production origin in dev", kDevelopment, "https://desk.lumeno.app", false},
  };
  for (const auto& row : rows) {
    Result<std::string> account = keychain_account(row.origin, row.allowed);
    EXPECT_EQ(account.ok(), row.accepted) << row.label;
    // The gtest macros guard against a dangling else, so the else below belongs to this if.
    if (row.accepted) EXPECT_EQ(*account, "lumeno.session_token@" + row.origin) << row.label;
    else EXPECT_EQ(account.error().code, "invalid_origin") << row.label;
  }
}

TEST(KeychainAccount, BuildAllowsExactlyItsServiceOrigin) {
  // An ASSERT, because the following lines read element 0.
  ASSERT_EQ(ALLOWED_TOKEN_ORIGINS.size(), 1u);
  EXPECT_EQ(ALLOWED_TOKEN_ORIGINS[0], config::kServiceOrigin);
  TokenSettings settings = build_token_settings();
  EXPECT_EQ(settings.service, "com.lumeno.desktop");
  // Both branches compile in every build and the constant picks the one that runs. Outside
  // development, the local origin must be refused as well.
  if (config::kDevelopment) {
    EXPECT_EQ(ALLOWED_TOKEN_ORIGINS[0], "http://localhost:3022");
  } else {
    EXPECT_TRUE(ALLOWED_TOKEN_ORIGINS[0].starts_with("https://"));
    EXPECT_TRUE(keychain_account("http://localhost:3022", settings.allowed_origins).error().code == "invalid_origin");
  }
}

TEST(KeychainError, MapsEachFailureClassToItsCode) {
  struct Row {
    CredentialOutcome outcome;
    const char* code;
  };
  const Row rows[] = {
      {CredentialOutcome::no_access, "keychain_denied"},
      {CredentialOutcome::platform_failure, "keychain_unavailable"},
      {CredentialOutcome::other, "keychain_failed"},
      // Not failures where the commands expect them; anywhere else they are the layer's own.
      {CredentialOutcome::no_entry, "keychain_failed"},
      {CredentialOutcome::ok, "keychain_failed"},
  };
  for (const auto& row : rows) EXPECT_EQ(keychain_error(row.outcome).code, row.code);
}

class TokenCommands : public ::testing::Test {
 protected:
  const std::string origin_ = "https://desk.lumeno.app";
  // Written out instead of joined from origin_, so a change to the account format fails here. Such
  // a change would leave tokens already stored under the old name unreachable.
  const std::string account_ = "lumeno.session_token@https://desk.lumeno.app";
  TokenSettings settings_{"com.lumeno.desktop", kProduction};
  FakeCredentialStore store_;
};

TEST_F(TokenCommands, SetGetClearRoundTrip) {
  Result<nlohmann::json> none = token_get(settings_, store_, origin_);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->is_null());

  // The outer spaces show that neither set nor get trims a token. Both sets use one account, so
  // the map must end with one entry holding the second value.
  ASSERT_TRUE(token_set(settings_, store_, origin_, "  first  ").ok());
  ASSERT_TRUE(token_set(settings_, store_, origin_, "  second  ").ok());
  EXPECT_EQ(store_.entries.size(), 1u);
  EXPECT_EQ(store_.last_service, "com.lumeno.desktop");
  EXPECT_EQ(store_.entries.at(account_), "  second  ");
  EXPECT_EQ(*token_get(settings_, store_, origin_), "  second  ");

  EXPECT_TRUE(token_clear(settings_, store_, origin_)->is_null());
  // The store answers no_entry to this second erase, and the command has to turn that into success
  // with null.
  EXPECT_TRUE(token_clear(settings_, store_, origin_)->is_null()) << "clearing nothing succeeds";
  EXPECT_TRUE(token_get(settings_, store_, origin_)->is_null());
}

TEST_F(TokenCommands, EmptyTokenIsCheckedBeforeTheOrigin) {
  struct Row {
    std::string origin;
    std::string token;
    const char* code;
  };
  // The first row breaks both rules, so its code shows which check runs first. The last has a
  // usable token, which lets the origin check be reached.
  const Row rows[] = {
      {"https://evil.example", "", "empty_token"},
      {origin_, "", "empty_token"},
      {"https://evil.example", "tok", "invalid_origin"},
  };
  for (const auto& row : rows) {
    Result<nlohmann::json> set = token_set(settings_, store_, row.origin, row.token);
    ASSERT_FALSE(set.ok());
    EXPECT_EQ(set.error().code, row.code) << row.origin << " / " << row.token;
  }
  EXPECT_EQ(store_.calls, 0) << "refused calls must not reach the keychain";
}

TEST_F(TokenCommands, InvalidOriginTouchesNothing) {
  // Put straight into the map, so calls stays 0 unless a command reaches the store.
  store_.entries[account_] = "kept";
  EXPECT_EQ(token_get(settings_, store_, origin_ + "/").error().code, "invalid_origin");
  EXPECT_EQ(token_clear(settings_, store_, origin_ + "/").error().code, "invalid_origin");
  EXPECT_EQ(store_.calls, 0);
  EXPECT_EQ(store_.entries.at(account_), "kept");
}

TEST_F(TokenCommands, KeychainFailuresBecomeCodesWithoutStoreText) {
  struct Row {
    CredentialOutcome outcome;
    const char* code;
  };
  const Row rows[] = {
      {CredentialOutcome::no_access, "keychain_denied"},
      {CredentialOutcome::platform_failure, "keychain_unavailable"},
      {CredentialOutcome::other, "keychain_failed"},
  };
  for (const auto& row : rows) {
    // Stays set for the whole pass, so all three commands meet the same outcome; the next row
    // overwrites it.
    store_.fail_with = row.outcome;
    for (const auto& result : {token_get(settings_, store_, origin_), token_set(settings_, store_, origin_, "t"),
                               token_clear(settings_, store_, origin_)}) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().code, row.code);
      // The detail must stay empty too, so a caller learns the code and nothing else.
      EXPECT_TRUE(result.error().detail.empty());
    }
  }
}

TEST_F(TokenCommands, StoredSecretThatIsNotUtf8IsAFailure) {
  // In UTF-8 the byte E9 opens a three-byte sequence, and here the string ends right after it. The
  // store itself reports ok, so the failure has to come from token_get's own check. Without one,
  // nlohmann::json would by default throw later, when the value is serialized.
  store_.entries[account_] = "caf\xE9";
  Result<nlohmann::json> got = token_get(settings_, store_, origin_);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().code, "keychain_failed");
}

}  // namespace
}  // namespace lumeno::app
