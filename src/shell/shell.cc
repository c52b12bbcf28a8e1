/*
 * Wires one WebKit view to the host and keeps the two in step. Page calls arrive by script message
 * or channel request, are checked against the invoke key, and go to route_call with a caller
 * derived from the current view; events travel back as evaluated JavaScript. The window and view
 * pointers are the shared state: opening a window sets them, destroying it clears both, and a page
 * that is given up clears only the view. Callbacks receive the shell as a raw pointer, so the
 * destructor must disconnect them.
 */
#include "shell/shell.h"

#include <chrono>
#include <iostream>
#include <string_view>

#include "config/build_settings.h"
#include "shell/app_scheme.h"
#include "shell/bridge_message.h"
#include "shell/callback_guard.h"
#include "shell/default_menu.h"
#include "shell/page_reply.h"
#include "shell/speculative_connections.h"
#include "shell/window_placement.h"

namespace lumeno::shell {
namespace {

constexpr std::string_view kMainLabel = "main";

bool navigation_allowed(WebKitWebView* view, const char* uri) {
  if (uri == nullptr) return false;
  if (is_app_uri(uri)) return true;
  // WebDriver opens its sessions on a blank page before it navigates to ours.
  return webkit_web_view_is_controlled_by_automation(view) && g_strcmp0(uri, "about:blank") == 0;
}

// Returning TRUE tells WebKit the decision has been made here; FALSE leaves the remaining kinds,
// such as responses, to its default handling. A navigation is used or ignored by its address,
// while a request for a new window is ignored whatever its address.
gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (navigation_allowed(view, uri)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    default:
      return FALSE;
  }
}

// A null answer to "create" means no view is made for the page's request to open one.
GtkWidget* refuse_new_view(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// TRUE stops WebKit from showing its menu.
gboolean suppress_context_menu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) { return TRUE; }

void close_window_of_view(WebKitWebView* view, gpointer) {
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view));
  // Destroying the window also runs the "destroy" handler from open_main_window, which clears the
  // shell's pointers.
  if (root != nullptr && GTK_IS_WINDOW(root)) gtk_window_destroy(GTK_WINDOW(root));
}

// Said on standard error with each end of the page: the one account of why a window went blank
// or was reloaded that a writer's log, or a failed test's, can give.
std::string_view how_the_page_ended(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "went over its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended on request";
  }
  // Reached only for a reason outside the cases above, since the switch has no default.
  return "ended";
}

}  // namespace

std::vector<std::string> deep_link_arguments(const std::vector<std::string>& argv) {
  std::vector<std::string> links;
  // Starts at 1 because the first argument is the program itself. The scheme is compared without
  // regard to ASCII case, so {"app", "LUMENO:a", "--x"} yields {"LUMENO:a"}, with its spelling
  // kept.
  for (std::size_t i = 1; i < argv.size(); ++i) {
    if (g_ascii_strncasecmp(argv[i].c_str(), "lumeno:", 7) == 0) links.push_back(argv[i]);
  }
  return links;
}

Shell::Shell(ShellBuilder builder, config::AppContext context)
    : builder_(std::move(builder)), context_(std::move(context)) {
  web_context_.reset(webkit_web_context_new());
  register_app_scheme(web_context_.get(), context_);
  // The handler is a member because its address is registered below, so it must stay in place for
  // as long as requests can arrive. It has to be assigned before that registration.
  channel_handler_ = [this](WebKitURISchemeRequest* request, std::string body, std::shared_ptr<ChannelReply> reply) {
    guard_callback("a channel request", [&] { on_channel_request(request, std::move(body), std::move(reply)); });
  };
  register_command_channel(web_context_.get(), &channel_handler_);

  content_.reset(webkit_user_content_manager_new());
  const std::string allow = app_document_uri("*");
  const char* allow_list[] = {allow.c_str(), nullptr};
  // The bridge script carries the invoke key, so it is limited to top frames whose address matches
  // the app pattern. Injection at document start puts the bridge in place before the page's own
  // scripts run.
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(builder_.invoke_key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
  const std::string handler(kMessageHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), handler.c_str(), nullptr);
  // The signal's detail must equal the registered handler name, or messages posted to that handler
  // would not reach this callback.
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(content_.get(), signal.c_str(),
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer self) -> gboolean {
                     guard_callback("a page message", [&] { static_cast<Shell*>(self)->on_page_message(value, reply); });
                     // TRUE tells WebKit the reply is taken care of, which lets a handler answer
                     // after this callback has returned.
                     return TRUE;
                   }),
                   this);
}

Shell::~Shell() {
  // Handles are closed first, while the facilities and the other members still exist. The
  // disconnects then remove each handler that holds this shell as its data.
  resources_.close_all();
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  if (window_ != nullptr) g_signal_handlers_disconnect_by_data(window_, this);
}

Result<void> Shell::start() {
  // Facilities start before the setup hook, so the hook can rely on them. If it reports failure,
  // they are left started.
  for (const auto& facility : builder_.facilities) facility->start(*this);
  if (!builder_.setup()) return fail("setup_failed");
  return {};
}

void Shell::launch(const std::vector<std::string>& args, bool first_launch) {
  for (const auto& facility : builder_.facilities) facility->on_launch(args, first_launch);
}

// The returned view carries a floating reference, which the window takes over when the view
// becomes its child. The handlers connected here have null data, so disconnecting by the shell's
// pointer leaves them in force.
WebKitWebView* Shell::new_view(bool automation) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), config::kDevelopment);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  refuse_speculative_connections(settings.get());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(),
                                            "user-content-manager", content_.get(), "settings", settings.get(),
                                            "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
  if constexpr (!config::kDevelopment) g_signal_connect(view, "context-menu", G_CALLBACK(suppress_context_menu), nullptr);
  // Ending a WebDriver session closes its view; the window goes with it and the process ends.
  if (automation) g_signal_connect(view, "close", G_CALLBACK(close_window_of_view), nullptr);
  return view;
}

Result<void> Shell::open_main_window(GtkApplication* app, WebKitWebView* view) {
  // Both refusals come before anything is created, so the view is still the caller's on failure.
  if (window_ != nullptr) return fail("window_exists");
  const config::WindowSettings* settings = context_.window(kMainLabel);
  if (settings == nullptr) return fail("window_missing");

  GtkWidget* window = app != nullptr ? gtk_application_window_new(app) : gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), settings->title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), settings->width, settings->height);
  gtk_widget_set_size_request(window, settings->min_width, settings->min_height);
  gtk_window_set_resizable(GTK_WINDOW(window), settings->resizable);
  gtk_window_set_decorated(GTK_WINDOW(window), settings->decorated);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  if (settings->center) centre_when_mapped(GTK_WINDOW(window));

  // Set before the facilities are told and before the load begins, because main_window, main_view
  // and the page's first calls all read these pointers.
  window_ = GTK_WINDOW(window);
  view_ = view;
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<Shell*>(self);
                     // With both pointers null, emit and bring_forward do nothing, and
                     // open_main_window can succeed again.
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                     shell->events_.clear();
                   }),
                   this);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                     guard_callback("the page's end", [&] { static_cast<Shell*>(self)->on_page_ended(reason); });
                   }),
                   this);
  // A reloaded or newly loaded page starts without listeners.
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     // Commit is the moment the new document replaces the old one. Clearing
                     // earlier would silence a page that stays up when its load fails.
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(self)->events_.clear();
                   }),
                   this);

  if (app != nullptr) install_default_menu(app, GTK_APPLICATION_WINDOW(window), view);
  // Facilities hear of the window before the load starts, so they can prepare for the page's first
  // call.
  for (const auto& facility : builder_.facilities) facility->on_main_window(*this);
  webkit_web_view_load_uri(view, app_document_uri(settings->content).c_str());
  gtk_window_present(GTK_WINDOW(window));
  return {};
}

void Shell::on_page_ended(WebKitWebProcessTerminationReason reason) {
  // Nobody is left to finish a held close request, read an event or close a handle.
  events_.clear();
  resources_.close_all();
  if (window_ == nullptr || view_ == nullptr) return;
  const config::WindowSettings* settings = context_.window(kMainLabel);
  // The policy is asked first, so it is told of this end even when the settings turn out to be
  // missing. Missing settings lead to the message below, as there is no address to load.
  if (crash_policy_.on_page_ended(std::chrono::steady_clock::now()) == PageCrashPolicy::Step::reload &&
      settings != nullptr) {
    std::cerr << "lumeno: the page's web process " << how_the_page_ended(reason) << "; loading the page again\n";
    webkit_web_view_load_uri(view_, app_document_uri(settings->content).c_str());
    return;
  }
  std::cerr << "lumeno: the page's web process " << how_the_page_ended(reason)
            << " again; showing a message instead\n";
  // Must run while view_ still names the view. The window's own "destroy" handler stays connected,
  // so closing the message window still clears window_.
  g_signal_handlers_disconnect_by_data(view_, this);
  // Kept alive, off screen: the window's menu actions still name it.
  stopped_view_.reset(WEBKIT_WEB_VIEW(g_object_ref(view_)));
  // From here emit sends nothing and channel requests are refused, though the window stays open.
  view_ = nullptr;
  GtkWidget* message = gtk_label_new(std::string(kPageStoppedMessage).c_str());
  gtk_label_set_wrap(GTK_LABEL(message), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(message), 48);
  gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
  // Replacing the child drops the window's reference to the view, which is why stopped_view_ took
  // its own beforehand.
  gtk_window_set_child(window_, message);
}

void Shell::bring_forward() {
  if (window_ == nullptr) return;
  gtk_window_unminimize(window_);
  gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
  gtk_window_present(window_);
}

void Shell::emit(std::string_view event, const nlohmann::json& payload) {
  if (view_ == nullptr || !events_.has_listener(event)) return;
  const std::string script = event_delivery_script(event, payload);
  // A length of -1 means the script ends at its null character. No callback is given, so a script
  // error in the page goes unreported here.
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Built afresh for each call from pointers the shell keeps owning, so the result must not outlive
// it. Facilities keep their registration order, and the router tries the first one with a matching
// name.
RouterTargets Shell::targets() {
  RouterTargets t;
  t.app_handler = builder_.command_handler;
  t.capability = &context_.permissions;
  for (const auto& facility : builder_.facilities) t.facilities.push_back(facility.get());
  t.events = &events_;
  t.resources = &resources_;
  t.emit_to_page = [this](std::string_view event, const nlohmann::json& payload) { emit(event, payload); };
  return t;
}

void Shell::on_page_message(JSCValue* value, WebKitScriptMessageReply* reply) {
  // Created before anything is parsed so that a malformed message can still be answered.
  auto channel = std::make_shared<PageReply>(reply, jsc_value_get_context(value));
  GCharPtr text(jsc_value_to_json(value, 0));
  // Parsing with exceptions off turns bad text into a discarded value, and absent text becomes
  // JSON null. Either way read_page_message decides what to do with it.
  nlohmann::json message = text ? nlohmann::json::parse(text.get(), nullptr, false) : nlohmann::json();
  auto page = read_page_message(message, builder_.invoke_key);
  if (!page) return channel->reject(page.error().code);
  route_call(Call{std::move(page->name), std::move(page->args), channel}, caller_of(view_), targets());
}

void Shell::on_channel_request(WebKitURISchemeRequest* request, std::string body, std::shared_ptr<ChannelReply> reply) {
  // Only the window's own view speaks on the channel; any other view gets no further than a
  // posted message would.
  WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
  // The null test matters once view_ is null too: two null pointers would compare equal and let
  // the request through.
  if (from == nullptr || from != view_) return reply->reject(std::string(kNotAllowed));
  auto page = read_channel_request(body, builder_.invoke_key);
  // The text has been copied into the arguments; the raw body need not live through the call.
  body = std::string();
  if (!page) return reply->reject(page.error().code);
  route_call(Call{std::move(page->name), std::move(page->args), reply}, caller_of(view_), targets());
}

// Works from the address the view shows at the time of the call, so a page outside the app scheme
// is not local and the router refuses it the native commands. Without a view, the caller keeps its
// default values.
config::Caller Shell::caller_of(WebKitWebView* view) const {
  config::Caller caller;
  if (view != nullptr) {
    caller.window_label = std::string(kMainLabel);
    const char* uri = webkit_web_view_get_uri(view);
    caller.local = uri != nullptr && is_app_uri(uri);
  }
  return caller;
}

}  // namespace lumeno::shell
