// The built executable as a writer starts it: one instance on the session bus, a second launch
// that hands over and exits, closing that ends the process with 0, and the fatal start-up path.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "config/build_settings.h"
#include "shell/gobject_ptr.h"
#include "test_support/launched_process.h"

// Last: Xlib's macros (None, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumeno::app {
namespace {

using shell::GErrorPtr;
using shell::GObjectPtr;

const char* binary() { return std::getenv("LUMENO_BINARY"); }

// Each wait has its own deadline, and together they stay well inside the test's time-out, so a
// hang fails with the step it hung at. They are long because a loaded machine starts a web
// view slowly, not because any step should take that long.
constexpr auto kStartLimit = std::chrono::seconds(45);
constexpr auto kPlaceLimit = std::chrono::seconds(30);
constexpr auto kSecondLaunchLimit = std::chrono::seconds(45);
constexpr auto kCloseLimit = std::chrono::seconds(30);
// In milliseconds, and for one bus call only. A call in progress when a wait_for deadline passes
// still runs until it answers or this expires.
constexpr int kBusCallMs = 15000;

bool bus_name_owned(GDBusConnection* bus) {
  // GDBus takes over the floating parameters, so only the reply has to be unreferenced here. A
  // failed call gives a null reply and reads as not owned.
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", std::string(config::kIdentifier).c_str()),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr, nullptr);
  if (r == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned;
}

// The application exports each of its windows' actions at /com/lumeno/desktop/window/<n>.
bool window_exported(GDBusConnection* bus, int n) {
  const std::string path = "/com/lumeno/desktop/window/" + std::to_string(n);
  // A path with no exported object answers with an error, which arrives as null. Success alone
  // proves the export, so the returned action names are not read.
  GVariant* r = g_dbus_connection_call_sync(bus, std::string(config::kIdentifier).c_str(), path.c_str(),
                                            "org.gtk.Actions", "List", nullptr, G_VARIANT_TYPE("(as)"),
                                            G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr, nullptr);
  if (r == nullptr) return false;
  g_variant_unref(r);
  return true;
}

// In X pixels. The minimum sizes stay 0 when the window gives no minimum-size hint, and with found
// false every number is 0.
struct Placement {
  bool found = false;
  int x = 0, y = 0, width = 0, height = 0, min_width = 0, min_height = 0, screen_width = 0, screen_height = 0;
};

// The mapped top-level X window titled "Lumeno", as the X server sees it.
Placement find_main_window() {
  Placement p;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return p;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed. X gives a window's position relative to its
  // parent, so for these windows x and y are screen positions.
  XQueryTree(display, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !p.found; ++i) {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    // A window without a name leaves nothing to free, so skipping it here leaks nothing.
    if (!XFetchName(display, children[i], &name) || name == nullptr) continue;
    if (std::string(name) == "Lumeno") {
      // Zeroed first: if the window has no size hints, the call leaves this as it is and the
      // PMinSize tests below see no flags.
      XSizeHints hints{};
      long supplied = 0;
      XGetWMNormalHints(display, children[i], &hints, &supplied);
      p = {true, attributes.x, attributes.y, attributes.width, attributes.height,
           (hints.flags & PMinSize) ? hints.min_width : 0, (hints.flags & PMinSize) ? hints.min_height : 0,
           DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    }
    XFree(name);
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
  return p;
}

// Polls about every 50 ms. The predicate runs once more after the loop, so a condition met during
// the last sleep still counts. It must therefore bear repeated calls, and anything it stores comes
// from its last call.
template <class Pred>
bool wait_for(Pred done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

class Startup : public ::testing::Test {
 protected:
  // A skip in SetUp keeps gtest from running the test body, so the tests below can use binary()
  // without a null check.
  void SetUp() override {
    if (binary() == nullptr) GTEST_SKIP() << "LUMENO_BINARY is not set";
  }
};

TEST_F(Startup, AForcedContextFailureEndsWithOneLineAndStatus101) {
  if (!config::kTestHooks) GTEST_SKIP() << "the forcing switch exists in test-hook builds only";
  test_support::LaunchedProcess app({binary()}, {{"LUMENO_TEST_FAIL_CONTEXT", "1"}});
  ASSERT_TRUE(app.started()) << app.report();
  EXPECT_EQ(app.status_within(kStartLimit), 101) << app.report();
  EXPECT_EQ(app.out(), "");
  EXPECT_EQ(app.err(), "lumeno: the generated application context failed during creation\n");
}

TEST_F(Startup, NoDisplayEndsWithOneLineAndStatus101) {
  // GDK_BACKEND names the only backends GDK may try, so with neither display to connect to it
  // cannot fall back on another kind.
  test_support::LaunchedProcess app(
      {binary()}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"GDK_BACKEND", "x11,wayland"}});
  ASSERT_TRUE(app.started()) << app.report();
  EXPECT_EQ(app.status_within(kStartLimit), 101) << app.report();
  EXPECT_EQ(app.out(), "");
  EXPECT_EQ(app.err(), "lumeno: no display to open the window on\n");
}

TEST_F(Startup, OpensOneCentredWindowThatASecondLaunchOnlyBringsForwardAndClosingEndsWithZero) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr bus_error(raw);
  ASSERT_TRUE(bus) << "needs a session bus (run under with-desktop.sh)";
  // With an instance already on the bus, the first launch below would hand over to it and exit,
  // and the later steps would be checking somebody else's window.
  ASSERT_FALSE(bus_name_owned(bus.get())) << "another instance already runs on this bus";

  test_support::LaunchedProcess first({binary()});
  ASSERT_TRUE(first.started()) << first.report();
  ASSERT_TRUE(wait_for([&] { return window_exported(bus.get(), 1); }, kStartLimit))
      << "no window exported on the bus within " << kStartLimit.count() << " s\n" << first.report();
  Placement placed;
  // Waits for the centred x and not just for a mapped window, since a window can be visible before
  // it is moved into place. On a 1920 by 1080 screen the expected corner is x = (1920 - 1100) / 2
  // = 410 and y = (1080 - 760) / 2 = 160.
  ASSERT_TRUE(wait_for([&] {
    placed = find_main_window();
    return placed.found && placed.x == (placed.screen_width - 1100) / 2;
  }, kPlaceLimit)) << "window at " << placed.x << "," << placed.y << " after " << kPlaceLimit.count() << " s\n"
                   << first.report();
  EXPECT_EQ(placed.y, (placed.screen_height - 760) / 2);
  EXPECT_EQ(std::make_pair(placed.width, placed.height), std::make_pair(1100, 760));
  EXPECT_EQ(std::make_pair(placed.min_width, placed.min_height), std::make_pair(720, 520));

  // The unknown option and the link must not turn the hand-over into an error: the status still
  // has to be 0.
  test_support::LaunchedProcess second({binary(), "--unknown-option", "lumeno://auth/callback?code=1"});
  EXPECT_EQ(second.status_within(kSecondLaunchLimit), 0) << "second launch:\n" << second.report()
                                                         << "first launch:\n" << first.report();
  // Window 1 still answering shows that the first instance outlived the hand-over, and the missing
  // window 2 that it opened no further window.
  EXPECT_TRUE(window_exported(bus.get(), 1)) << first.report();
  EXPECT_FALSE(window_exported(bus.get(), 2));

  // g_variant_new makes an empty array from a null given for an array type, so this activates
  // "close" with no parameter and no platform data. The process gets no signal, so it has to end
  // by itself once its window closes.
  GVariant* closed = g_dbus_connection_call_sync(
      bus.get(), std::string(config::kIdentifier).c_str(), "/com/lumeno/desktop/window/1", "org.gtk.Actions",
      "Activate", g_variant_new("(sava{sv})", "close", nullptr, nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusCallMs,
      nullptr, nullptr);
  ASSERT_NE(closed, nullptr) << first.report();
  g_variant_unref(closed);
  EXPECT_EQ(first.status_within(kCloseLimit), 0) << "after the close request:\n" << first.report();
}

}  // namespace
}  // namespace lumeno::app
