#pragma once
// The application object of the one window. GTK opens its display in the instance that starts
// up, and would end the process itself (status 1, its own warning) when there is none. A launch
// that only hands its arguments to the running instance (a link opened from a terminal without
// a display) never starts up, so it needs no display and must not be refused for lacking one.

#include <gtk/gtk.h>

namespace lumeno::app {

/// A GtkApplication that looks for a display when it starts up, the first thing it does as the
/// instance that opens the window, and calls `no_display` (which must not return) when there
/// is none. A launch forwarded to a running instance never looks.
GtkApplication* new_windowed_application(const char* id, GApplicationFlags flags, void (*no_display)());

}  // namespace lumeno::app
