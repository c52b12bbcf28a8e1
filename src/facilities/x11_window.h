#pragma once
// Window placement through the X window. GTK 4 dropped every API to read or set a toplevel's
// position (https://gitlab.gnome.org/GNOME/gtk/-/issues/1852, by design for Wayland), so on
// X11 we ask the X server directly. Remove this file if GTK regains a position API or X11 is
// no longer supported. On other displays every function fails with "position_unavailable",
// which the page's window-bounds code already tolerates.

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "shell/result.h"

namespace lumeno::facilities::x11 {

struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int width = 0;
  int height = 0;
};

/// Top-left of the window's frame (the outermost X window below the root), physical pixels.
Result<Point> outer_position(GtkWindow* window);
/// Top-left of the window's own X window, physical pixels.
Result<Point> inner_position(GtkWindow* window);
/// Size of the frame, physical pixels.
Result<Size> outer_size(GtkWindow* window);
/// Places the frame's top-left at `to` (physical pixels).
Result<void> move(GtkWindow* window, Point to);
/// The pointer on the screen, physical pixels.
Result<Point> pointer_position(GtkWindow* window);

/// Calls `changed` whenever the X server reports a new geometry for the window, until the
/// returned watch is destroyed. Null on other displays.
class ConfigureWatch {
 public:
  virtual ~ConfigureWatch() = default;
};
std::unique_ptr<ConfigureWatch> watch_configure(GtkWindow* window, std::function<void()> changed);

}  // namespace lumeno::facilities::x11
