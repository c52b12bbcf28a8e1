#pragma once
// The permission set granted to the interface: which "facility|operation" calls the window
// "main" may make, and the URL scopes that narrow the HTTP and opener operations.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace lumeno::config {

/// URL patterns; "*" matches any run of characters. Matched by the facilities on the parsed URL.
using ScopePatterns = std::vector<std::string>;

struct Grant {
  /// Glob patterns over the calling window's label.
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  /// Only the embedded interface document may call.
  bool local_only = true;
  std::optional<int> scope;
};

struct Capability {
  std::map<std::string, std::vector<Grant>, std::less<>> granted;
  std::map<std::string, std::vector<Grant>, std::less<>> denied;
  std::map<int, ScopePatterns> scopes;
};

/// One permission a facility defines: its identifier ("facility:allow-operation") and the
/// operations it allows or denies. Kept for reference; only the resolved set decides calls.
struct PermissionDefinition {
  std::string identifier;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// The allow and deny permission of every operation of every facility in the set.
std::vector<PermissionDefinition> permission_definitions();

/// `MainWindowCapability`: every granted operation with its one grant to the window "main",
/// scopes 1 to 6 built from the desk service origin.
Capability main_window_capability(std::string_view service_origin);

/// Who is calling: the label of the calling window and whether the page is the embedded document.
struct Caller {
  std::string window_label;
  bool local = false;
};

/// Decides one call: the scope of the first grant that matches the caller (null when the grant
/// has none), or "not_allowed" when the operation is not granted, is denied, or no grant
/// matches the caller.
Result<const ScopePatterns*> check_permission(const Capability& capability, std::string_view operation,
                                              const Caller& caller);

/// Glob match where "*" matches any run of characters and "?" any one character.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace lumeno::config
