#pragma once
// The one door onto the main loop, and the blocking pool for file work.

#include <functional>

namespace lumeno::shell {

/// Runs `fn` on the main loop (the default GLib main context). Safe from any thread; this is
/// how worker threads report back.
void dispatch(std::function<void()> fn);

/// Runs `fn` on the shared blocking pool (file reads and writes, fsync). Never on the main thread.
void run_blocking(std::function<void()> fn);

}  // namespace lumeno::shell
