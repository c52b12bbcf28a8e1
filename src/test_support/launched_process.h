#pragma once
// A program a host test launches and waits for with a deadline: its output goes to files (a
// process that writes much can never block on a pipe nobody reads), and a wait that runs out
// ends the process and says so, instead of holding the test until its time-out.

#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/gobject_ptr.h"
#include "test_support/temp_dir.h"

namespace lumeno::test_support {

class LaunchedProcess {
 public:
  /// A variable of the launch's environment: set to the value, or removed when there is none.
  using EnvChange = std::pair<std::string, std::optional<std::string>>;

  /// Starts `argv` with `env` applied to the environment; `started()` tells whether it did.
  explicit LaunchedProcess(const std::vector<std::string>& argv, const std::vector<EnvChange>& env = {}) {
    shell::GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    for (const auto& [name, value] : env) {
      if (value) g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value->c_str(), TRUE);
      else g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
    }
    g_subprocess_launcher_set_stdout_file_path(launcher.get(), (dir_.path() / "out").c_str());
    g_subprocess_launcher_set_stderr_file_path(launcher.get(), (dir_.path() / "err").c_str());
    std::vector<const char*> args;
    for (const auto& a : argv) args.push_back(a.c_str());
    args.push_back(nullptr);
    GError* raw = nullptr;
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), args.data(), &raw));
    shell::GErrorPtr error(raw);
    if (error) start_error_ = error->message;
  }
  ~LaunchedProcess() {
    if (process_ && g_subprocess_get_identifier(process_.get()) != nullptr) {
      g_subprocess_force_exit(process_.get());
      wait(std::chrono::seconds(10));
    }
  }
  LaunchedProcess(const LaunchedProcess&) = delete;
  LaunchedProcess& operator=(const LaunchedProcess&) = delete;

  bool started() const { return process_ != nullptr; }

  /// The exit status once the process has ended within `limit`; nullopt when it is still
  /// running then (it is killed) or was ended by a signal.
  std::optional<int> status_within(std::chrono::milliseconds limit) {
    if (!process_) return std::nullopt;
    if (!wait(limit)) {
      timed_out_ = true;
      g_subprocess_force_exit(process_.get());
      wait(std::chrono::seconds(10));
      return std::nullopt;
    }
    if (!g_subprocess_get_if_exited(process_.get())) return std::nullopt;
    return g_subprocess_get_exit_status(process_.get());
  }

  std::string out() const { return slurp(dir_.path() / "out"); }
  std::string err() const { return slurp(dir_.path() / "err"); }

  /// What a failed test shows about the process: how it ended and what it wrote.
  std::string report() const {
    std::string text = start_error_.empty() ? "" : "did not start: " + start_error_ + "\n";
    if (timed_out_) text += "still running at the deadline, killed\n";
    return text + "stdout:\n" + out() + "stderr:\n" + err();
  }

 private:
  // Turns a private main context until the process has ended or `limit` has passed. The wait
  // callback may outlive this call (a process that ignores the kill), so its flag is shared.
  bool wait(std::chrono::milliseconds limit) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto ended = std::make_shared<bool>(false);
    g_subprocess_wait_async(
        process_.get(), nullptr,
        +[](GObject*, GAsyncResult*, gpointer flag) {
          std::unique_ptr<std::shared_ptr<bool>> owned(static_cast<std::shared_ptr<bool>*>(flag));
          **owned = true;
        },
        new std::shared_ptr<bool>(ended));
    bool expired = false;
    GSource* deadline = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        deadline,
        +[](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    g_source_attach(deadline, context);
    while (!*ended && !expired) g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return *ended;
  }

  TempDir dir_;
  shell::GObjectPtr<GSubprocess> process_;
  std::string start_error_;
  bool timed_out_ = false;
};

}  // namespace lumeno::test_support
