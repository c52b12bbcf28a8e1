#pragma once
// The keychain token commands `token_get`, `token_set` and `token_clear`: the origin check,
// the entry's naming, and the mapping of credential-store outcomes to rejection codes.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/build_settings.h"
#include "platform/credential_store.h"
#include "shell/result.h"

namespace lumeno::app {

/// The origins whose session token may be kept: exactly the build's service origin (the
/// https service in production, the local stand-in in development).
inline constexpr std::array<std::string_view, 1> ALLOWED_TOKEN_ORIGINS{config::kServiceOrigin};

inline constexpr std::string_view kTokenAccountPrefix = "lumeno.session_token";

/// What the token commands work against; tests swap the allow-list and the store.
struct TokenSettings {
  /// The keychain service: the bundle identifier.
  std::string_view service;
  std::span<const std::string_view> allowed_origins;
};

/// The settings of this build: service config::kIdentifier, ALLOWED_TOKEN_ORIGINS.
TokenSettings build_token_settings();

/// The keychain account for `origin`: "lumeno.session_token@" + origin, when the origin is
/// byte-for-byte one of `allowed` (no case folding, trimming or normalising); otherwise
/// "invalid_origin".
Result<std::string> keychain_account(std::string_view origin, std::span<const std::string_view> allowed);

/// The rejection code of a credential-store outcome that is a failure for the command at hand.
Error keychain_error(platform::CredentialOutcome outcome);

/// `token_get`: the stored token as a JSON string, or null when there is none.
Result<nlohmann::json> token_get(const TokenSettings& settings, platform::CredentialStore& store,
                                 std::string_view origin);

/// `token_set`: keeps `token` (any non-empty text, unchanged) as the origin's one entry. An
/// empty token is refused before the origin is looked at. Replies null.
Result<nlohmann::json> token_set(const TokenSettings& settings, platform::CredentialStore& store,
                                 std::string_view origin, std::string_view token);

/// `token_clear`: removes the origin's entry; null also when there was none.
Result<nlohmann::json> token_clear(const TokenSettings& settings, platform::CredentialStore& store,
                                   std::string_view origin);

}  // namespace lumeno::app
