/*
 * Moves each task to the heap so that it can pass through GLib's C callbacks as a pointer; the
 * runner takes it back, runs it once under the exception guard and frees it.
 */
#include "shell/main_loop.h"

#include <glib.h>

#include <memory>

#include "shell/callback_guard.h"

namespace lumeno::shell {
namespace {

using Task = std::function<void()>;

gboolean run_dispatched(gpointer data) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  guard_callback("a main-loop task", [&] { (*task)(); });
  return G_SOURCE_REMOVE;
}

void run_pooled(gpointer data, gpointer) {
  std::unique_ptr<Task> task(static_cast<Task*>(data));
  guard_callback("a blocking task", [&] { (*task)(); });
}

// Four workers: library writes serialise on their own lock, so more threads would only wait.
constexpr int kBlockingWorkers = 4;

GThreadPool* blocking_pool() {
  static GThreadPool* pool = g_thread_pool_new(run_pooled, nullptr, kBlockingWorkers, FALSE, nullptr);
  return pool;
}

}  // namespace

void dispatch(std::function<void()> fn) {
  // If the calling thread already owns the main context, `fn` runs at once, before dispatch
  // returns.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_dispatched, new Task(std::move(fn)), nullptr);
}

void run_blocking(std::function<void()> fn) {
  g_thread_pool_push(blocking_pool(), new Task(std::move(fn)), nullptr);
}

}  // namespace lumeno::shell
