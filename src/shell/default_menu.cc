/*
 * Builds the menu bar and the window actions behind it. Menu items and actions meet only by name:
 * an action added to the window as "copy" is what an item naming "win.copy" activates. The editing
 * table feeds both sides, so its rows stay in step, while the window items are written out by hand
 * in both places. The bar is handed to the application at the end, once its submenus are in place.
 */
#include "shell/default_menu.h"

#include <string>
#include <string_view>

#include "shell/gobject_ptr.h"

namespace lumeno::shell {
namespace {

struct EditingItem {
  const char* action;
  const char* label;
  const char* command;
};

constexpr EditingItem kEditing[] = {
    {"undo", "Undo", WEBKIT_EDITING_COMMAND_UNDO},
    {"redo", "Redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", "Cut", WEBKIT_EDITING_COMMAND_CUT},
    {"copy", "Copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", "Paste", WEBKIT_EDITING_COMMAND_PASTE},
    {"select-all", "Select All", WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

// The window's action map takes its own reference, so the local one can go. `data` is passed on
// without a reference and must stay alive as long as the action can fire.
void add_action(GtkApplicationWindow* window, const char* name, GCallback activate, gpointer data) {
  GObjectPtr<GSimpleAction> action(g_simple_action_new(name, nullptr));
  g_signal_connect(action.get(), "activate", activate, data);
  g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
}

// The caller owns the returned reference beside the one `menu` holds. Items may still be appended
// afterwards, since the menu links to the section and does not copy its items.
GMenu* section(GMenu* menu) {
  GMenu* s = g_menu_new();
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(s));
  return s;
}

}  // namespace

void install_default_menu(GtkApplication* app, GtkApplicationWindow* window, WebKitWebView* view) {
  for (const EditingItem& item : kEditing) {
    // A plain C callback cannot capture `item`, so the row is found again by the action's name:
    // "paste" leads to WEBKIT_EDITING_COMMAND_PASTE.
    add_action(window, item.action, G_CALLBACK(+[](GSimpleAction* action, GVariant*, gpointer v) {
                 const char* name = g_action_get_name(G_ACTION(action));
                 for (const EditingItem& e : kEditing) {
                   if (std::string_view(e.action) == name) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(v), e.command);
                 }
               }),
               view);
  }
  add_action(window, "minimize", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer w) {
               gtk_window_minimize(GTK_WINDOW(w));
             }),
             window);
  add_action(window, "maximize", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer w) {
               // The action is a toggle: on a window already maximized it restores the former
               // size.
               if (gtk_window_is_maximized(GTK_WINDOW(w))) {
                 gtk_window_unmaximize(GTK_WINDOW(w));
               } else {
                 gtk_window_maximize(GTK_WINDOW(w));
               }
             }),
             window);
  // Closing and quitting are the same in a one-window application: the window goes, the process ends.
  add_action(window, "close", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer w) {
               gtk_window_close(GTK_WINDOW(w));
             }),
             window);

  GObjectPtr<GMenu> bar(g_menu_new());
  GObjectPtr<GMenu> app_menu(g_menu_new());
  GObjectPtr<GMenu> quit_section(section(app_menu.get()));
  g_menu_append(quit_section.get(), "Quit Lumeno", "win.close");
  g_menu_append_submenu(bar.get(), "Lumeno", G_MENU_MODEL(app_menu.get()));

  GObjectPtr<GMenu> edit(g_menu_new());
  GObjectPtr<GMenu> history(section(edit.get()));
  GObjectPtr<GMenu> clipboard(section(edit.get()));
  for (const EditingItem& item : kEditing) {
    std::string_view name = item.action;
    // The split rests on the action names: "undo" goes to the first section as "win.undo", "cut"
    // to the second as "win.cut". A new row lands in the second unless it is named here.
    GMenu* target = (name == "undo" || name == "redo") ? history.get() : clipboard.get();
    const std::string detailed = "win." + std::string(name);
    g_menu_append(target, item.label, detailed.c_str());
  }
  g_menu_append_submenu(bar.get(), "Edit", G_MENU_MODEL(edit.get()));

  GObjectPtr<GMenu> window_menu(g_menu_new());
  g_menu_append(window_menu.get(), "Minimize", "win.minimize");
  g_menu_append(window_menu.get(), "Maximize", "win.maximize");
  g_menu_append(window_menu.get(), "Close Window", "win.close");
  g_menu_append_submenu(bar.get(), "Window", G_MENU_MODEL(window_menu.get()));

  gtk_application_set_menubar(app, G_MENU_MODEL(bar.get()));
  gtk_application_window_set_show_menubar(window, TRUE);
}

}  // namespace lumeno::shell
