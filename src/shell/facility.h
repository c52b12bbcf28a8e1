#pragma once
// A shell facility: a named group of operations the page calls as "facility|operation".
// The shell registers the nine facilities in their fixed order, checks each call against the
// permission set, then hands it to the facility with the grant's URL scope (if any).

#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/call.h"
#include "shell/resources.h"

namespace lumeno::config {
struct AppContext;
}

namespace lumeno::shell {

/// URL patterns of a grant's scope; "*" matches any run of characters. Facilities match
/// them against the parsed URL, never as a text prefix.
using Scope = std::vector<std::string>;

/// What the running shell offers a facility. Main thread only, unless a method says otherwise.
class ShellServices {
 public:
  virtual ~ShellServices() = default;
  virtual const config::AppContext& context() const = 0;
  /// The window "main" and its web view; null before the window exists and after it is destroyed.
  virtual GtkWindow* main_window() const = 0;
  virtual WebKitWebView* main_view() const = 0;
  /// Sends an event to the page; dropped when no page listener is registered for it.
  virtual void emit(std::string_view event, const nlohmann::json& payload) = 0;
  virtual bool has_listener(std::string_view event) const = 0;
  /// Thread-safe.
  virtual ResourceTable& resources() = 0;
};

class Facility {
 public:
  virtual ~Facility() = default;
  /// The facility part of "facility|operation", e.g. "http".
  virtual std::string_view name() const = 0;
  /// Called once, in registration order, when the shell starts running.
  virtual void start(ShellServices& services) { (void)services; }
  /// Called once the window "main" and its web view exist; connect window signals here.
  virtual void on_main_window(ShellServices& services) { (void)services; }
  /// Called with the arguments of the first launch (before the window exists) and of every
  /// launch forwarded by a second process. Only the deep-link facility reads them.
  virtual void on_launch(const std::vector<std::string>& args, bool first_launch) {
    (void)args;
    (void)first_launch;
  }
  /// Handles one permitted call. Returns false (without answering) when the operation is not
  /// one this facility knows; the shell then rejects it.
  virtual bool handle(std::string_view operation, const Call& call, const Scope* scope) = 0;
};

}  // namespace lumeno::shell
