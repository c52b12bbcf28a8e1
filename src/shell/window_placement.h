#pragma once
// Centring the window on its monitor. GTK 4 has no call to place a toplevel; on X11 the host
// moves the X window itself, on Wayland the compositor places it and this does nothing.

#include <gtk/gtk.h>

namespace lumeno::shell {

/// Arranges for `window` to be centred on its monitor once it is mapped.
void centre_when_mapped(GtkWindow* window);

/// Top-left corner that centres a `width` by `height` window in the monitor area.
struct Point {
  int x = 0, y = 0;
};
Point centred_origin(GdkRectangle monitor, int width, int height);

}  // namespace lumeno::shell
