/*
 * Runs the host from launch to exit, around one Run record that lives on run_application's stack
 * and is passed to the GTK signals. The builder and the context are filled in before the event
 * loop starts; startup moves both into the shell, and command_line then handles each launch, its
 * own or one forwarded by another process. A first launch opens the window or waits for the
 * driver, while a later one passes on its deep links and raises the window. Start-up failures go
 * through fatal, which ends the process.
 */
#include "app/run_application.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/automation.h"
#include "app/context_thread.h"
#include "app/invoke_handler.h"
#include "app/second_instance.h"
#include "app/windowed_application.h"
#include "config/build_settings.h"
#include "config/embedded_assets.h"
#include "facilities/registry.h"
#include "shell/callback_guard.h"
#include "shell/gobject_ptr.h"
#include "shell/invoke_key.h"
#include "shell/shell.h"
#include "shell/software_gl_raster.h"
#include "shell/web_environment.h"

namespace lumeno::app {
namespace {

constexpr int kFatalStatus = 101;

[[noreturn]] void fatal(std::string_view line) {
  std::cerr << line << std::endl;
  // Nothing half-built is torn down: the process ends here.
  std::_Exit(kFatalStatus);
}

[[noreturn]] void running_failed() { fatal("lumeno: error while running the application"); }

// Must outlive g_application_run, since the signal handlers receive its address. The context is
// optional because it is built after the record exists, and the shell stays null until startup.
struct Run {
  shell::ShellBuilder builder;
  std::optional<config::AppContext> context;
  std::unique_ptr<shell::Shell> shell;
  bool automation = false;
};

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
  int argc = 0;
  char** argv = g_application_command_line_get_arguments(command_line, &argc);
  // Copied before g_strfreev releases the array and its strings.
  std::vector<std::string> args(argv, argv + argc);
  g_strfreev(argv);
  return args;
}

void startup(GApplication*, gpointer data) {
  auto* run = static_cast<Run*>(data);
  const bool started = shell::guard_callback("start-up", [&] {
    // Builder and context are moved out here, so startup can do its work only once.
    run->shell = std::make_unique<shell::Shell>(std::move(run->builder), std::move(*run->context));
    return run->shell->start().ok();
  }, false);
  if (!started) running_failed();
}

int handle_command_line(GApplication* app, GApplicationCommandLine* command_line, Run* run) {
  std::vector<std::string> args = arguments_of(command_line);
  const bool first = !g_application_command_line_get_is_remote(command_line);
  // Deep links go to the shell before any window is opened or raised.
  run->shell->launch(shell::deep_link_arguments(args), first);
  if (!first) {
    // The folder may be null, and a std::string must not be built from null.
    const char* cwd = g_application_command_line_get_cwd(command_line);
    on_second_instance(*run->shell, args, cwd ? cwd : "");
    return 0;
  }
  if (run->automation) {
    enable_automation(*run->shell, GTK_APPLICATION(app), running_failed);
    return 0;
  }
  if (!run->shell->open_main_window(GTK_APPLICATION(app), run->shell->new_view(false))) running_failed();
  return 0;
}

// A launch's arguments come from any local program: whatever they hold, they must not end the
// running instance.
int command_line(GApplication* app, GApplicationCommandLine* command_line, gpointer data) {
  return shell::guard_callback("a launch", [&] { return handle_command_line(app, command_line, static_cast<Run*>(data)); },
                               1);
}

}  // namespace

void run_application(int argc, char** argv) {
  // First, while this is the only thread: these change the environment the web context reads
  // and the web processes inherit. A shipped build never opens its page to an inspector or a
  // driver, whatever its environment asks.
  if constexpr (!config::kDevelopment) shell::clear_webkit_environment();
  shell::choose_raster_for_this_machine();
  Run run;
  auto key = shell::make_invoke_key();
  if (!key) fatal("lumeno: no random bytes for the invoke key");
  run.builder.invoke_key = std::move(*key);
  run.builder.facilities = facilities::make_facilities();
  run.builder.setup = [] { return true; };
  run.builder.command_handler = app_invoke_handler;

  auto context = build_context_on_thread(config::embedded_asset_table());
  if (!context) {
    if (context.error().code == "thread_create") fatal("unable to create thread with 8MiB stack");
    if (context.error().code == "thread_join") fatal("lumeno: the context thread could not be joined");
    fatal("lumeno: the generated application context failed during creation");
  }
  run.context = std::move(*context);

  run.automation = automation_requested(argc, argv);
  // Only an automated launch without --automation-unique gives up the single-instance guard; with
  // both arguments a later launch is still forwarded.
  const bool non_unique = run.automation && !automation_stays_unique(argc, argv);
  auto flags = static_cast<GApplicationFlags>(G_APPLICATION_HANDLES_COMMAND_LINE |
                                              (non_unique ? G_APPLICATION_NON_UNIQUE : 0));
  shell::GObjectPtr<GtkApplication> app(
      new_windowed_application(std::string(config::kIdentifier).c_str(), flags, [] { fatal("lumeno: no display to open the window on"); }));
  g_signal_connect(app.get(), "startup", G_CALLBACK(startup), &run);
  g_signal_connect(app.get(), "command-line", G_CALLBACK(command_line), &run);
  // In a launch forwarded to a running instance, startup is not emitted here and the shell stays
  // null; the status is the one that instance returned for the command line, so anything but 0
  // ends in running_failed.
  const int status = g_application_run(G_APPLICATION(app.get()), argc, argv);
  // The shell goes before the application that owned its window.
  run.shell.reset();
  if (status != 0) running_failed();
}

}  // namespace lumeno::app
