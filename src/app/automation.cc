/*
 * Lets a WebDriver session drive the real window in a test-hook build. enable_automation stores
 * the shell, application and failure callback in one static record, connects the session signal
 * and holds the application. Each new session then connects create_view, which turns the driver's
 * first view into the main window and drops the hold. Without test hooks the argument checks
 * return false and enabling does nothing.
 */
#include "app/automation.h"

#include <string_view>

#include "config/build_settings.h"

namespace lumeno::app {
namespace {

struct Automation {
  shell::Shell* shell;
  GtkApplication* app;
  void (*on_failure)();
  bool holding = true;
};

// Gives the driver a view only while no main window exists; a further request gets null.
WebKitWebView* create_view(WebKitAutomationSession*, gpointer data) {
  auto* a = static_cast<Automation*>(data);
  if (a->shell->main_view() != nullptr) return nullptr;
  WebKitWebView* view = a->shell->new_view(true);
  if (!a->shell->open_main_window(a->app, view)) {
    // On failure the view's floating reference is sunk and then dropped, so the view is not left
    // without an owner.
    g_object_ref_sink(view);
    g_object_unref(view);
    a->on_failure();
    return nullptr;
  }
  // The window now keeps the application alive; closing it ends the process.
  if (a->holding) {
    // Cleared so that the single hold is released once, even if another view is opened later.
    a->holding = false;
    g_application_release(G_APPLICATION(a->app));
  }
  return view;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Lumeno");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(create_view), data);
}

bool has_test_argument(int argc, char** argv, std::string_view wanted) {
  if constexpr (!config::kTestHooks) {
    (void)argc;
    (void)argv;
    (void)wanted;
    return false;
  } else {
    for (int i = 1; i < argc; ++i) {
      if (std::string_view(argv[i]) == wanted) return true;
    }
    return false;
  }
}

}  // namespace

bool automation_requested(int argc, char** argv) { return has_test_argument(argc, argv, "--automation"); }

bool automation_stays_unique(int argc, char** argv) {
  return automation_requested(argc, argv) && has_test_argument(argc, argv, "--automation-unique");
}

void enable_automation(shell::Shell& shell, GtkApplication* app, void (*on_failure)()) {
  if constexpr (!config::kTestHooks) {
    (void)shell;
    (void)app;
    (void)on_failure;
  } else {
    // Lives as long as the process: the driver may start its session at any time.
    static Automation automation{nullptr, nullptr, nullptr};
    automation = Automation{&shell, app, on_failure};
    webkit_web_context_set_automation_allowed(shell.web_context(), TRUE);
    g_signal_connect(shell.web_context(), "automation-started", G_CALLBACK(automation_started), &automation);
    g_application_hold(G_APPLICATION(app));
  }
}

}  // namespace lumeno::app
