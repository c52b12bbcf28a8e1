/*
 * Carries out a chosen predefined menu item on the window and web view that exist at that moment.
 * The runner fetches the window first and gives up without one, then tries the item as an editing
 * command, and after that as a window action or the About dialog.
 */
#include "facilities/menu_predefined.h"

#include <webkit/webkit.h>

namespace lumeno::facilities::menu {
namespace {

// Null marks an item that is no editing command; the runner then goes on to its own switch.
const char* editing_command(Predefined which) {
  switch (which) {
    case Predefined::undo:
      return WEBKIT_EDITING_COMMAND_UNDO;
    case Predefined::redo:
      return WEBKIT_EDITING_COMMAND_REDO;
    case Predefined::cut:
      return WEBKIT_EDITING_COMMAND_CUT;
    case Predefined::copy:
      return WEBKIT_EDITING_COMMAND_COPY;
    case Predefined::paste:
      return WEBKIT_EDITING_COMMAND_PASTE;
    case Predefined::select_all:
      return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    default:
      return nullptr;
  }
}

void show_about(GtkWindow* parent, const AboutInfo& about) {
  GtkAboutDialog* dialog = GTK_ABOUT_DIALOG(gtk_about_dialog_new());
  gtk_about_dialog_set_program_name(dialog, about.name.c_str());
  gtk_about_dialog_set_version(dialog, about.version.c_str());
  // The panel gives the service's address as text only: GTK's website field would be a link.
  const std::string comments = about.comments + "\n" + about.website_label;
  gtk_about_dialog_set_comments(dialog, comments.c_str());
  // GTK finds the end of the list by the closing null, so it must stay last.
  const char* credits[] = {about.credits.c_str(), nullptr};
  gtk_about_dialog_add_credit_section(dialog, "Credits", credits);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

PredefinedRunner predefined_runner(shell::ShellServices& services) {
  // The services are captured by reference and must outlive the runner.
  return [&services](Predefined which, const AboutInfo* about) {
    GtkWindow* window = services.main_window();
    if (window == nullptr) return;
    if (const char* command = editing_command(which)) {
      if (WebKitWebView* view = services.main_view()) webkit_web_view_execute_editing_command(view, command);
      // Returns even when there is no web view, so an editing item cannot reach the switch below.
      return;
    }
    switch (which) {
      case Predefined::minimize:
        gtk_window_minimize(window);
        break;
      case Predefined::maximize:
        // The item is a toggle: chosen on a maximized window, it restores the former size.
        if (gtk_window_is_maximized(window))
          gtk_window_unmaximize(window);
        else
          gtk_window_maximize(window);
        break;
      // One window: quitting is closing it, through the close request the page may hold.
      case Predefined::quit:
        gtk_window_close(window);
        break;
      case Predefined::about:
        if (about != nullptr) show_about(window, *about);
        break;
      default:
        break;
    }
  };
}

}  // namespace lumeno::facilities::menu
