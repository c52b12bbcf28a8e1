#pragma once
// The shell's default application menu, shown until the interface installs its own.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace lumeno::shell {

/// Installs the default menu bar on `app` and the actions it names on `window`, whose editing
/// items act on `view`. Items carry no shortcuts: the page keeps every key for its own table.
void install_default_menu(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view);

}  // namespace lumeno::shell
