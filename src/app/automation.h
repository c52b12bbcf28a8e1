#pragma once
// WebDriver automation of the real window, compiled in only with LUMENO_TEST_HOOKS.
//
// How the end-to-end tests drive a test-hook build (build/test/lumeno):
//  - Start WebKitWebDriver and create a session with capabilities
//      {"webkitgtk:browserOptions": {"binary": "<absolute path to lumeno>", "args": ["--automation"]}}
//    The application then runs non-unique (a second process does not hand over to it), allows
//    automation on the web context that serves the app scheme, and waits for the driver. The
//    view the driver asks for becomes the window "main" (title "Lumeno", the page bridge in
//    place) and loads lumeno-app://localhost/index.html. The browser name reported to the
//    driver is "Lumeno", version "1.0.0".
//  - Deleting the session closes the view, which destroys the window; the process exits 0.
//  - LUMENO_TEST_FAIL_CONTEXT=1 in the environment makes building the application context fail:
//    one line on standard error, exit status 101, no window.
//  - With "--automation-unique" beside "--automation" the driven instance keeps the single-instance
//    guard, so a later plain launch (a deep link opened by xdg-open) is forwarded to it. Only for
//    a bus on which no other instance runs: otherwise the driven process itself would forward and
//    exit, and the driver would wait for a window that never comes.
//  - Without --automation a test-hook build behaves like any other build (single instance on
//    the session bus, a second launch brings the window forward and exits).
// A build without the option reads neither the argument nor the variable.

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace lumeno::app {

/// Whether this launch is driven by WebDriver: only in a test-hook build, and only with the
/// "--automation" argument.
bool automation_requested(int argc, char** argv);

/// Whether a driven launch keeps the single-instance guard: only in a test-hook build, only
/// beside "--automation", and only with the "--automation-unique" argument.
bool automation_stays_unique(int argc, char** argv);

/// Allows automation on the shell's web context and holds the application until the driver's
/// first view exists; that view becomes the window "main". `on_failure` runs when the window
/// cannot be opened.
void enable_automation(shell::Shell& shell, GtkApplication* app, void (*on_failure)());

}  // namespace lumeno::app
