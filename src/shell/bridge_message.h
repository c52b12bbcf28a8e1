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

/// The command channel: calls carrying a long text arrive as requests to this address.
inline constexpr std::string_view kChannelScheme = "ipc";
inline constexpr std::string_view kChannelUri = "ipc://localhost/";
/// Text arguments longer than this many UTF-16 units make a call go over the command channel.
inline constexpr int kLongTextUnits = 16384;

/// The document-start script defining a frozen `window.__LUMENO_IPC__ = { invoke(name, args) }`
/// that posts {key, name, args} and resolves with the host's reply; a call with a long text
/// argument is sent to the command channel instead.
std::string bridge_script(std::string_view invoke_key);

struct PageMessage {
  std::string name;
  nlohmann::json args;
};

/// Accepts a message only with the run's key, a non-empty string name and object (or absent)
/// args. Fails with "not_allowed" for a missing or wrong key, "invalid_argument" otherwise.
Result<PageMessage> read_page_message(const nlohmann::json& message, std::string_view invoke_key);

/// Reads a command-channel request body: one line of JSON {key, name, args, text} — `text`
/// naming the argument — then that argument's UTF-8 text up to the end. The head is checked as a
/// posted message is; the text must be valid UTF-8 and name an argument the JSON lacks.
Result<PageMessage> read_channel_request(std::string_view body, std::string_view invoke_key);

/// The JSON body answering a command-channel request: {"ok": true, "value": ...} or
/// {"ok": false, "code": ...}.
std::string channel_answer(const Result<nlohmann::json>& answer);

}  // namespace lumeno::shell
