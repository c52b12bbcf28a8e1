#pragma once
// One page-to-host call as the bridge hands it to the application's command handler and to
// the facilities: a name, named arguments, and a reply channel answered exactly once.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace lumeno::shell {

/// Answers one page call. Only the first answer counts; later ones are dropped, so a task
/// that races a cancellation cannot answer twice. Callable from any thread: the answer is
/// carried to the main loop before it reaches the page.
class ReplyChannel {
 public:
  virtual ~ReplyChannel() = default;
  virtual void resolve(nlohmann::json value) = 0;
  /// `code` is a bare lower-case code word; never operating-system text.
  virtual void reject(std::string code) = 0;

  void answer(const Result<nlohmann::json>& r) {
    if (r.ok()) resolve(r.value());
    else reject(r.error().code);
  }
};
using Reply = std::shared_ptr<ReplyChannel>;

/// A call as delivered: `name` is an application command ("token_get") or a facility
/// operation ("facility|operation"); `args` is always a JSON object.
struct Call {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
  Reply reply;
};

/// The shell's own rejection for a missing or non-string argument. Deliberately not one of the
/// code words the commands define, so the interface cannot mistake it for a command's answer.
inline constexpr std::string_view kInvalidArgument = "invalid_argument";

/// Reads a required string argument by exact key; extra keys are ignored.
inline Result<std::string> string_arg(const nlohmann::json& args, std::string_view key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return fail(std::string(kInvalidArgument), std::string(key));
  return it->get<std::string>();
}

}  // namespace lumeno::shell
