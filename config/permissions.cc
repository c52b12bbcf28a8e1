/*
 * Holds the table of calls the interface may make and decides each call against it. The table
 * feeds two results: permission_definitions turns it into reference entries, and
 * main_window_capability turns it into the lookup maps that check_permission reads. Both use the
 * key "facility|operation", so a caller has to ask in exactly that form. glob_match serves
 * check_permission by comparing a grant's window patterns with the caller's label.
 */
#include "config/permissions.h"

#include <array>
#include <utility>

namespace lumeno::config {
namespace {

// One row of the table. When `scopes` is not empty it must be as long as `operations`, because
// main_window_capability reads both with the same index.
struct GrantedOperations {
  std::string_view facility;
  std::vector<std::string_view> operations;
  // Scope numbers in the order of `operations`; empty when the facility's grants carry none.
  std::vector<int> scopes;
};

// The resolved set, by facility. Only these calls reach a facility.
const std::vector<GrantedOperations>& granted_operations() {
  // Built on the first call and kept for the life of the process, so the returned reference and
  // the string_views into literals stay valid.
  static const std::vector<GrantedOperations> table = {
      {"app",
       {"bundle_type", "identifier", "name", "version", "shell_version", "supports_multiple_windows",
        "register_listener", "remove_listener"},
       {}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}, {}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, {}},
      {"menu",
       {"new", "create_default", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
        "set_as_app_menu", "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
        "text", "set_text", "is_enabled", "set_enabled", "is_checked", "set_checked", "set_accelerator",
        "set_icon"},
       {}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"},
       {}},
      {"resources", {"close"}, {}},
      {"tray",
       {"get_by_id", "remove_by_id", "new", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible",
        "set_icon_with_as_template"},
       {}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}, {}},
      {"window",
       {"activity_name",  "scene_identifier", "available_monitors",
        "current_monitor", "primary_monitor",  "monitor_from_point",
        "cursor_position", "get_all_windows",  "inner_position",
        "outer_position",  "inner_size",       "outer_size",
        "scale_factor",    "theme",            "title",
        "is_always_on_top", "is_closable",     "is_decorated",
        "is_enabled",      "is_focused",       "is_fullscreen",
        "is_maximizable",  "is_maximized",     "is_minimizable",
        "is_minimized",    "is_resizable",     "is_visible",
        "internal_toggle_maximize", "destroy", "set_position",
        "set_size"},
       {}},
      {"deep-link", {"get_current"}, {}},
      {"dialog", {"save"}, {}},
      {"fs", {"open", "write", "write_file"}, {}},
      {"http", {"fetch", "fetch_send", "fetch_read_body", "fetch_cancel", "fetch_cancel_body"}, {1, 3, 4, 2, 5}},
      {"opener", {"open_url"}, {6}},
      {"process", {"restart"}, {}},
      {"store",
       {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload", "reset", "save",
        "set", "values"},
       {}},
      {"updater", {"check", "download", "download_and_install", "install"}, {}},
  };
  return table;
}

}  // namespace

std::vector<PermissionDefinition> permission_definitions() {
  std::vector<PermissionDefinition> out;
  for (const GrantedOperations& group : granted_operations()) {
    for (std::string_view op : group.operations) {
      std::string kebab(op);
      // Only the identifier gets hyphens; the key keeps its underscores. "remove_at" of "menu"
      // gives "menu:allow-remove-at" for the key "menu|remove_at".
      for (char& c : kebab) c = c == '_' ? '-' : c;
      const std::string facility(group.facility);
      const std::string qualified = facility + "|" + std::string(op);
      out.push_back({facility + ":allow-" + kebab, {qualified}, {}});
      out.push_back({facility + ":deny-" + kebab, {}, {qualified}});
    }
  }
  return out;
}

Capability main_window_capability(std::string_view service_origin) {
  Capability capability;
  const std::string origin(service_origin);
  // Scopes 1 to 5 share one pattern but keep their own numbers, one for each operation of the
  // "http" row. Scope 6 belongs to the opener.
  for (int http_scope = 1; http_scope <= 5; ++http_scope) capability.scopes[http_scope] = {origin + "/*"};
  capability.scopes[6] = {origin + "/devices/*", origin + "/poems/*", origin + "/api/v1/auth/native/*"};

  for (const GrantedOperations& group : granted_operations()) {
    for (std::size_t i = 0; i < group.operations.size(); ++i) {
      Grant grant{{"main"}, {}, true, std::nullopt};
      // Scopes pair with operations by position, not by number order: "fetch_cancel" is at index 3
      // and so gets scope 2. Rows without scopes leave the grant unscoped.
      if (!group.scopes.empty()) grant.scope = group.scopes[i];
      std::string key = std::string(group.facility) + "|" + std::string(group.operations[i]);
      capability.granted[key].push_back(std::move(grant));
    }
  }
  return capability;
}

Result<const ScopePatterns*> check_permission(const Capability& capability, std::string_view operation,
                                              const Caller& caller) {
  // A grant applies when the caller passes the local test and at least one window pattern fits its
  // label. An empty pattern list therefore matches nobody.
  auto matches = [&](const Grant& g) {
    if (g.local_only && !caller.local) return false;
    for (const std::string& pattern : g.windows) {
      if (glob_match(pattern, caller.window_label)) return true;
    }
    return false;
  };
  // Denials are looked at before grants, so a matching denial wins however many grants there are.
  // A denial for some other window does not stop the call.
  if (auto denied = capability.denied.find(operation); denied != capability.denied.end()) {
    for (const Grant& g : denied->second) {
      if (matches(g)) return fail("not_allowed", std::string(operation));
    }
  }
  auto it = capability.granted.find(operation);
  if (it == capability.granted.end()) return fail("not_allowed", std::string(operation));
  for (const Grant& g : it->second) {
    // The first matching grant settles the call, and later ones are not consulted. Their order
    // matters as soon as an operation has several grants with different scopes.
    if (!matches(g)) continue;
    // A null pointer inside a successful result means "allowed, with no URL limits". Callers must
    // test the result for failure before they read the pointer.
    if (!g.scope) return static_cast<const ScopePatterns*>(nullptr);
    auto scope = capability.scopes.find(*g.scope);
    // A grant pointing at a missing scope would otherwise run unscoped.
    if (scope == capability.scopes.end()) return fail("not_allowed", std::string(operation));
    // The pointer refers into `capability.scopes`, so the capability must outlive its use.
    return &scope->second;
  }
  return fail("not_allowed", std::string(operation));
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // `star` remembers the latest star in the pattern and `resume` the text position from which the
  // rest of the pattern was last tried.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // The star first stands for nothing: the pattern moves on while the text stays where it is.
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the latest star takes one more character and the rest is tried again. For
      // "a*c" on "abcc" the star grows from "" to "b" and then to "bc", which lets the final "c"
      // end the text.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // With the text used up, whatever is left of the pattern must have been stars; "main?" therefore
  // does not match "main".
  return p == pattern.size();
}

}  // namespace lumeno::config
