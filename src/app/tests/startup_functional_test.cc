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

// Last: Xlib's macros (None, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumeno::app {
namespace {

using shell::GErrorPtr;
using shell::GObjectPtr;

const char* binary() { return std::getenv("LUMENO_BINARY"); }

struct Finished {
  int status = -1;
  std::string out, err;
};

Finished run_to_end(GSubprocessLauncher* launcher, std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  argv.push_back(nullptr);
  GError* raw = nullptr;
  GObjectPtr<GSubprocess> process(g_subprocess_launcher_spawnv(launcher, argv.data(), &raw));
  GErrorPtr error(raw);
  if (!process) return {};
  char* out = nullptr;
  char* err = nullptr;
  g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, &out, &err, nullptr);
  Finished f{g_subprocess_get_if_exited(process.get()) ? g_subprocess_get_exit_status(process.get()) : -1,
             out ? out : "", err ? err : ""};
  g_free(out);
  g_free(err);
  return f;
}

bool bus_name_owned(GDBusConnection* bus) {
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", std::string(config::kIdentifier).c_str()),
                                            G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (r == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned;
}

// The application exports each of its windows' actions at /com/lumeno/desktop/window/<n>.
bool window_exported(GDBusConnection* bus, int n) {
  const std::string path = "/com/lumeno/desktop/window/" + std::to_string(n);
  GVariant* r = g_dbus_connection_call_sync(bus, std::string(config::kIdentifier).c_str(), path.c_str(),
                                            "org.gtk.Actions", "List", nullptr, G_VARIANT_TYPE("(as)"),
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (r == nullptr) return false;
  g_variant_unref(r);
  return true;
}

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
  XQueryTree(display, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && !p.found; ++i) {
    XWindowAttributes attributes{};
    char* name = nullptr;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (!XFetchName(display, children[i], &name) || name == nullptr) continue;
    if (std::string(name) == "Lumeno") {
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

template <class Pred>
bool wait_for(Pred done) {
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < guard) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    if (binary() == nullptr) GTEST_SKIP() << "LUMENO_BINARY is not set";
    launcher_.reset(g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
  }
  GObjectPtr<GSubprocessLauncher> launcher_;
};

TEST_F(Startup, AForcedContextFailureEndsWithOneLineAndStatus101) {
  if (!config::kTestHooks) GTEST_SKIP() << "the forcing switch exists in test-hook builds only";
  g_subprocess_launcher_setenv(launcher_.get(), "LUMENO_TEST_FAIL_CONTEXT", "1", TRUE);
  Finished f = run_to_end(launcher_.get(), {binary()});
  EXPECT_EQ(f.status, 101);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "lumeno: the generated application context failed during creation\n");
}

TEST_F(Startup, NoDisplayEndsWithOneLineAndStatus101) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) g_subprocess_launcher_unsetenv(launcher_.get(), name);
  g_subprocess_launcher_setenv(launcher_.get(), "GDK_BACKEND", "x11,wayland", TRUE);
  Finished f = run_to_end(launcher_.get(), {binary()});
  EXPECT_EQ(f.status, 101);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "lumeno: no display to open the window on\n");
}

TEST_F(Startup, OpensOneCentredWindowThatASecondLaunchOnlyBringsForwardAndClosingEndsWithZero) {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr bus_error(raw);
  ASSERT_TRUE(bus) << "needs a session bus (run under with-desktop.sh)";
  ASSERT_FALSE(bus_name_owned(bus.get())) << "another instance already runs on this bus";

  const char* first_argv[] = {binary(), nullptr};
  GObjectPtr<GSubprocess> first(g_subprocess_launcher_spawnv(launcher_.get(), first_argv, nullptr));
  ASSERT_TRUE(first);
  ASSERT_TRUE(wait_for([&] { return window_exported(bus.get(), 1); }));
  Placement placed;
  ASSERT_TRUE(wait_for([&] {
    placed = find_main_window();
    return placed.found && placed.x == (placed.screen_width - 1100) / 2;
  })) << "window at " << placed.x << "," << placed.y;
  EXPECT_EQ(placed.y, (placed.screen_height - 760) / 2);
  EXPECT_EQ(std::make_pair(placed.width, placed.height), std::make_pair(1100, 760));
  EXPECT_EQ(std::make_pair(placed.min_width, placed.min_height), std::make_pair(720, 520));

  Finished second = run_to_end(launcher_.get(), {binary(), "--unknown-option", "lumeno://auth/callback?code=1"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(window_exported(bus.get(), 1));
  EXPECT_FALSE(window_exported(bus.get(), 2));

  GVariant* closed = g_dbus_connection_call_sync(
      bus.get(), std::string(config::kIdentifier).c_str(), "/com/lumeno/desktop/window/1", "org.gtk.Actions",
      "Activate", g_variant_new("(sava{sv})", "close", nullptr, nullptr), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  ASSERT_NE(closed, nullptr);
  g_variant_unref(closed);
  ASSERT_TRUE(g_subprocess_wait(first.get(), nullptr, nullptr));
  ASSERT_TRUE(g_subprocess_get_if_exited(first.get()));
  EXPECT_EQ(g_subprocess_get_exit_status(first.get()), 0);
}

}  // namespace
}  // namespace lumeno::app
