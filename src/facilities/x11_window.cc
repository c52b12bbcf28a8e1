/*
 * Asks the X server where a GTK window and its frame are, moves the window and watches its
 * geometry. Each call first needs the X11 surface behind the GtkWindow, so a window without one is
 * turned away before any Xlib request. Outer queries then climb to the frame with frame_of, while
 * inner ones stay on the window itself. Positions are read afresh on each call, because the window
 * manager can move or reparent the window at any time.
 */
#include "facilities/x11_window.h"

#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>

namespace lumeno::facilities::x11 {
namespace {

struct XTarget {
  Display* display;
  Window window;
};

// A window that is not realized yet has no surface, so it fails the same way as one on another
// display.
Result<XTarget> target(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return fail("position_unavailable");
  GdkDisplay* display = gdk_surface_get_display(surface);
  return XTarget{gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface)};
}

// The outermost ancestor below the root: a reparenting window manager's frame, or the window.
Window frame_of(const XTarget& t) {
  // With root 1, frame 7 and window 9, the first round finds parent 7 and climbs; the second finds
  // the root as parent and returns 7. A window directly below the root returns itself at once.
  Window current = t.window;
  for (;;) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(t.display, current, &root, &parent, &children, &count) == 0) return current;
    // Xlib allocates the child list even though only the parent is wanted, so each round frees it.
    if (children != nullptr) XFree(children);
    if (parent == 0 || parent == root) return current;
    current = parent;
  }
}

Result<Point> root_position(const XTarget& t, Window window) {
  Window child = 0;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(t.display, window, DefaultRootWindow(t.display), 0, 0, &x, &y, &child)) {
    return fail("position_unavailable");
  }
  return Point{x, y};
}

class XConfigureWatch final : public ConfigureWatch {
 public:
  XConfigureWatch(GdkDisplay* display, Window window, std::function<void()> changed)
      : display_(GDK_X11_DISPLAY(g_object_ref(display))), window_(window), changed_(std::move(changed)) {
    handler_ = g_signal_connect(display_, "xevent", G_CALLBACK(&XConfigureWatch::on_xevent), this);
  }
  ~XConfigureWatch() override {
    // The handler holds a raw pointer to this watch, so it must be disconnected first, while our
    // reference still keeps the display alive.
    g_signal_handler_disconnect(display_, handler_);
    g_object_unref(display_);
  }
  XConfigureWatch(const XConfigureWatch&) = delete;
  XConfigureWatch& operator=(const XConfigureWatch&) = delete;

 private:
  static gboolean on_xevent(GdkX11Display*, gpointer event, gpointer self) {
    auto* watch = static_cast<XConfigureWatch*>(self);
    const auto* xevent = static_cast<const XEvent*>(event);
    // The signal carries events for the whole display, so other windows are filtered out here.
    if (xevent->type == ConfigureNotify && xevent->xconfigure.window == watch->window_) watch->changed_();
    // Propagating lets GDK handle the event too; stopping it would hide the new geometry from GTK.
    return GDK_EVENT_PROPAGATE;
  }
  GdkX11Display* display_;
  Window window_;
  std::function<void()> changed_;
  gulong handler_ = 0;
};

}  // namespace

Result<Point> outer_position(GtkWindow* window) {
  auto t = target(window);
  if (!t) return t.error();
  return root_position(*t, frame_of(*t));
}

Result<Point> inner_position(GtkWindow* window) {
  auto t = target(window);
  if (!t) return t.error();
  return root_position(*t, t->window);
}

Result<Size> outer_size(GtkWindow* window) {
  auto t = target(window);
  if (!t) return t.error();
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(t->display, frame_of(*t), &attrs)) return fail("position_unavailable");
  return Size{attrs.width, attrs.height};
}

Result<void> move(GtkWindow* window, Point to) {
  auto t = target(window);
  if (!t) return t.error();
  XMoveWindow(t->display, t->window, to.x, to.y);
  // Xlib buffers requests, so the move could otherwise wait for a later call. Success means it was
  // sent, not that the window has moved.
  XFlush(t->display);
  return {};
}

Result<Point> pointer_position(GtkWindow* window) {
  auto t = target(window);
  if (!t) return t.error();
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
  unsigned mask = 0;
  // False means the pointer is on another screen than the window.
  if (!XQueryPointer(t->display, t->window, &root, &child, &root_x, &root_y, &win_x, &win_y, &mask)) {
    return fail("position_unavailable");
  }
  return Point{root_x, root_y};
}

std::unique_ptr<ConfigureWatch> watch_configure(GtkWindow* window, std::function<void()> changed) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return nullptr;
  return std::make_unique<XConfigureWatch>(gdk_surface_get_display(surface), gdk_x11_surface_get_xid(surface),
                                           std::move(changed));
}

}  // namespace lumeno::facilities::x11
