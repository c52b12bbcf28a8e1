#include "app/windowed_application.h"

namespace lumeno::app {
namespace {

struct WindowedApplication {
  GtkApplication parent;
};

struct WindowedApplicationClass {
  GtkApplicationClass parent_class;
};

/// One application per process; set before it is made.
void (*no_display_handler)() = nullptr;

G_DEFINE_TYPE(WindowedApplication, windowed_application, GTK_TYPE_APPLICATION)

void windowed_application_init(WindowedApplication*) {}

void windowed_application_startup(GApplication* app) {
  // GtkApplication's own start-up opens the display, and ends the process when it cannot.
  if (!gtk_init_check()) no_display_handler();
  G_APPLICATION_CLASS(windowed_application_parent_class)->startup(app);
}

void windowed_application_class_init(WindowedApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->startup = windowed_application_startup;
}

}  // namespace

GtkApplication* new_windowed_application(const char* id, GApplicationFlags flags, void (*no_display)()) {
  no_display_handler = no_display;
  return GTK_APPLICATION(g_object_new(windowed_application_get_type(), "application-id", id, "flags", flags, nullptr));
}

}  // namespace lumeno::app
