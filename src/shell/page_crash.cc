/*
 * Compares each end with the one before: ends at 0, 70 and 100 seconds give reload, reload,
 * give_up.
 */
#include "shell/page_crash.h"

namespace lumeno::shell {

PageCrashPolicy::Step PageCrashPolicy::on_page_ended(std::chrono::steady_clock::time_point now) {
  const bool again_soon = last_end_.has_value() && now - *last_end_ < kPageCrashWindow;
  last_end_ = now;
  return again_soon ? Step::give_up : Step::reload;
}

}  // namespace lumeno::shell
