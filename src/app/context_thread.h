#pragma once
// Builds the application context on a thread of its own with a large stack, and waits for it.

#include "config/app_context.h"
#include "shell/result.h"

namespace lumeno::app {

/// The context thread's stack: the generated context's builders nest deeply.
inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

/// Runs make_app_context(assets) on a new thread with an 8 MiB stack and joins it at once.
/// Fails with "thread_create" when the thread cannot start, "thread_join" when it cannot be
/// joined, or with make_app_context's own error.
Result<config::AppContext> build_context_on_thread(const config::EmbeddedAssetTable& assets);

}  // namespace lumeno::app
