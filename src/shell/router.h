#pragma once
// Routes one page call that has passed the bridge's key check: application commands to the
// command handler, the shell's own event and resource operations to the shell, and every
// other "facility|operation" to its facility after the permission check. Every call is
// answered exactly once, by its handler or here.

#include <functional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/permissions.h"
#include "shell/call.h"
#include "shell/event_hub.h"
#include "shell/facility.h"
#include "shell/resources.h"

namespace lumeno::shell {

/// The shell's own rejections, distinct from every command's code words.
inline constexpr std::string_view kNotFound = "not_found";
inline constexpr std::string_view kNotAllowed = "not_allowed";
inline constexpr std::string_view kInternalError = "internal_error";
/// A handler's answer that has no JSON or page form (text that is not UTF-8): the call ends
/// with this code instead.
inline constexpr std::string_view kReplyUnwritable = "reply_unwritable";

/// What the router needs from the running shell; tests fill it with fakes.
struct RouterTargets {
  std::function<bool(const Call&)> app_handler;
  const config::Capability* capability = nullptr;
  std::vector<Facility*> facilities;
  EventHub* events = nullptr;
  ResourceTable* resources = nullptr;
  /// Sends an event to the page (only called when the page listens for it).
  std::function<void(std::string_view event, const nlohmann::json& payload)> emit_to_page;
};

/// Answers or hands over `call`. The calling window's label and whether the page is the
/// embedded document decide what it may reach.
void route_call(const Call& call, const config::Caller& caller, const RouterTargets& targets);

}  // namespace lumeno::shell
