/*
 * Refills the GMenu already set as the application's menu bar, or sets a new one.
 */
#include "facilities/menu_bar_slot.h"

#include "shell/gobject_ptr.h"

namespace lumeno::facilities::menu {

void show_menu_bar(GtkApplication* app, GMenuModel* bar) {
  GMenuModel* shown = gtk_application_get_menubar(app);
  if (shown != nullptr && G_IS_MENU(shown)) {
    g_menu_remove_all(G_MENU(shown));
    g_menu_append_section(G_MENU(shown), nullptr, bar);
    return;
  }
  // The wrapper, not bar itself, is set, so the next call can swap its contents.
  shell::GObjectPtr<GMenu> slot(g_menu_new());
  g_menu_append_section(slot.get(), nullptr, bar);
  gtk_application_set_menubar(app, G_MENU_MODEL(slot.get()));
}

}  // namespace lumeno::facilities::menu
