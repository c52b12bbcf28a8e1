#pragma once
// The page side of the bridge (the script injected into the document) and the check of each
// message it posts. Pure, so the key and shape checks are tested without a web view.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace lumeno::shell {

/// The name of the script message handler the injected script posts to.
inline constexpr std::string_view kMessageHandler = "lumeno";

/// The document-start script defining a frozen `window.__LUMENO_IPC__ = { invoke(name, args) }`
/// that posts {key, name, args} and resolves with the host's reply.
std::string bridge_script(std::string_view invoke_key);

struct PageMessage {
  std::string name;
  nlohmann::json args;
};

/// Accepts a message only with the run's key, a non-empty string name and object (or absent)
/// args. Fails with "not_allowed" for a missing or wrong key, "invalid_argument" otherwise.
Result<PageMessage> read_page_message(const nlohmann::json& message, std::string_view invoke_key);

}  // namespace lumeno::shell
