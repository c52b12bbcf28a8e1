#pragma once
// GTK quirk: an open application window never shows a menu bar set on its application later.

#include <gtk/gtk.h>

namespace lumeno::facilities::menu {

/// Shows `bar` as the menu bar of `app`'s windows, open ones included.
///
/// GtkApplicationWindow copies the application's menu bar into its own section only when it is
/// realized or when "gtk-shell-shows-menubar" changes (gtkapplicationwindow.c,
/// gtk_application_window_update_shell_shows_menubar, GTK 4.8), so gtk_application_set_menubar
/// never reaches a window that is already open. The bar model the window holds is therefore
/// refilled in place; only when the application has no bar model to refill is one set. Remove
/// once GtkApplicationWindow follows the application's "menubar" property.
void show_menu_bar(GtkApplication* app, GMenuModel* bar);

}  // namespace lumeno::facilities::menu
