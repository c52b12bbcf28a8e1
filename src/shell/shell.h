#pragma once
// The running desktop shell: owns the context, the facilities, the window "main" and its web
// view, and carries page calls from the bridge to their handlers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "config/app_context.h"
#include "shell/command_channel.h"
#include "shell/event_hub.h"
#include "shell/facility.h"
#include "shell/gobject_ptr.h"
#include "shell/page_crash.h"
#include "shell/router.h"

namespace lumeno::shell {

/// What start-up assembles before the shell runs, in this order.
struct ShellBuilder {
  std::string invoke_key;
  std::vector<std::unique_ptr<Facility>> facilities;
  std::function<bool()> setup = [] { return true; };
  std::function<bool(const Call&)> command_handler;
};

class Shell final : public ShellServices {
 public:
  Shell(ShellBuilder builder, config::AppContext context);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  const config::AppContext& context() const override { return context_; }
  GtkWindow* main_window() const override { return window_; }
  WebKitWebView* main_view() const override { return view_; }
  void emit(std::string_view event, const nlohmann::json& payload) override;
  bool has_listener(std::string_view event) const override { return events_.has_listener(event); }
  ResourceTable& resources() override { return resources_; }

  /// The web context serving the app scheme; automation is allowed on it in test builds.
  WebKitWebContext* web_context() const { return web_context_.get(); }

  /// Starts the facilities in registration order and runs the setup hook. Fails with
  /// "setup_failed" when the hook reports failure.
  Result<void> start();
  /// Hands a launch's deep-link arguments to every facility.
  void launch(const std::vector<std::string>& args, bool first_launch);
  /// A new web view on the shell's context and bridge, ready to become the window's.
  /// `automation` views are driven by WebDriver (a construct-only property).
  WebKitWebView* new_view(bool automation);
  /// Creates the window "main" around `view` (an application window when `app` is given), loads
  /// the document and tells the facilities.
  /// Fails with "window_exists" when the window is already open.
  Result<void> open_main_window(GtkApplication* app, WebKitWebView* view);
  /// Brings the window forward: unminimise, show, focus. Nothing when there is no window.
  void bring_forward();

 private:
  void on_page_message(JSCValue* value, WebKitScriptMessageReply* reply);
  /// The page's web process ended: its listeners and the handles it held go with it, and the
  /// document is loaded again, or, when that page ended too, a plain message takes its place.
  /// Either way the reason is said on standard error.
  void on_page_ended(WebKitWebProcessTerminationReason reason);
  void on_channel_request(WebKitURISchemeRequest* request, std::string body, std::shared_ptr<ChannelReply> reply);
  config::Caller caller_of(WebKitWebView* view) const;
  RouterTargets targets();

  ShellBuilder builder_;
  config::AppContext context_;
  EventHub events_;
  ResourceTable resources_;
  ChannelHandler channel_handler_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  PageCrashPolicy crash_policy_;
  GObjectPtr<WebKitWebView> stopped_view_;
};

/// The arguments a facility sees of a launch: the "lumeno:" links among them, in order.
std::vector<std::string> deep_link_arguments(const std::vector<std::string>& argv);

}  // namespace lumeno::shell
