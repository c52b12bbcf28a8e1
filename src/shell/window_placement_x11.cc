// GTK 4 dropped gtk_window_move and gtk_window_set_position
// (https://gitlab.gnome.org/GNOME/gtk/-/issues/2964), so on X11 we move the toplevel's X window
// directly. Remove this file when GTK offers placement again or X11 support is dropped.

#include <gdk/x11/gdkx.h>

#include <algorithm>

#include "shell/window_placement.h"

namespace lumeno::shell {
namespace {

void centre_now(GtkWidget* widget, gpointer) {
  // Only the first showing is centred; later ones (after minimising) keep the writer's place.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(centre_now), nullptr);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(widget));
  GdkDisplay* display = gtk_widget_get_display(widget);
  if (surface == nullptr || !GDK_IS_X11_DISPLAY(display) || !GDK_IS_X11_SURFACE(surface)) return;
  GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_surface_get_scale_factor(surface);
  // At the first map the surface may not have its final size yet; the window's default size is
  // the size it is being shown at.
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(widget), &width, &height);
  if (width <= 0 || height <= 0) {
    width = gdk_surface_get_width(surface);
    height = gdk_surface_get_height(surface);
  }
  Point origin = centred_origin(area, width, height);
  XMoveWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface), origin.x * scale,
              origin.y * scale);
}

}  // namespace

Point centred_origin(GdkRectangle monitor, int width, int height) {
  // A window larger than its monitor keeps its title bar on screen.
  return {monitor.x + std::max(0, (monitor.width - width) / 2), monitor.y + std::max(0, (monitor.height - height) / 2)};
}

void centre_when_mapped(GtkWindow* window) {
  g_signal_connect(window, "map", G_CALLBACK(centre_now), nullptr);
}

}  // namespace lumeno::shell
