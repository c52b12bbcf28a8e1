#include <linux/close_range.h>
#include <unistd.h>

#include <cstdio>

#include <gio/gio.h>

#include "facilities/process_relaunch.h"

namespace lumeno::facilities {
namespace {

// Long enough for a busy session bus, short enough that a dead one does not hang the restart.
constexpr int kBusCallTimeoutMs = 5000;
// RequestName flag: fail at once rather than queue behind another owner.
constexpr guint32 kDoNotQueue = 4;

std::optional<std::filesystem::path> read_running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

// The single-instance name is the application id, owned on the application's bus connection.
// Null id or bus: this process registered no application, so it holds no name.
struct InstanceName {
  GDBusConnection* bus = nullptr;
  const char* id = nullptr;
};

InstanceName instance_name() {
  GApplication* app = g_application_get_default();
  if (app == nullptr) return {};
  return {g_application_get_dbus_connection(app), g_application_get_application_id(app)};
}

// Waits for the bus daemon's answer, so the name is free (or taken back) when this returns.
void bus_name_call(const InstanceName& name, const char* method, GVariant* parameters) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(name.bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, &error);
  if (reply != nullptr) g_variant_unref(reply);
  // A failed call changes nothing that could be mended here: the exec goes ahead (or the running
  // instance carries on), and the next launch's registration decides which process is primary.
  g_clear_error(&error);
}

}  // namespace

const std::optional<std::filesystem::path>& running_executable() {
  static const std::optional<std::filesystem::path> path = read_running_executable();
  return path;
}

Error relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args) {
  const InstanceName name = instance_name();
  const bool holds_name = name.bus != nullptr && name.id != nullptr;
  // Closing the connection at exec frees the name too, but only once the daemon notices the
  // hang-up, and not at all while another process holds a copy of the socket (a child forked
  // and not yet exec'd); an answered release leaves no such window.
  if (holds_name) bus_name_call(name, "ReleaseName", g_variant_new("(s)", name.id));

  std::string program = executable.string();
  std::vector<std::string> owned(args);
  std::vector<char*> argv{program.data()};
  for (auto& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::fflush(nullptr);
  // The new image inherits none of this process's descriptors (bus, display, library files).
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(program.c_str(), argv.data());

  if (holds_name) bus_name_call(name, "RequestName", g_variant_new("(su)", name.id, kDoNotQueue));
  return fail("restart_failed", "exec");
}

}  // namespace lumeno::facilities
