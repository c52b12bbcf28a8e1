#pragma once
// What the shell does when the page's web process ends (a crash, a page too deep to answer, the
// system taking its memory back): the page is reloaded once; when the reloaded page ends too,
// soon after, reloading again would only loop, so the window shows a plain message instead.

#include <chrono>
#include <optional>
#include <string_view>

namespace lumeno::shell {

/// Two ends of the page within this time count as one page that cannot run.
inline constexpr std::chrono::seconds kPageCrashWindow{60};

/// The window's text once the page has given up.
inline constexpr std::string_view kPageStoppedMessage =
    "Lumeno stopped working and could not start again. Close this window and open Lumeno again.";

class PageCrashPolicy {
 public:
  enum class Step { reload, give_up };

  /// The step for a page that ended at `now`.
  Step on_page_ended(std::chrono::steady_clock::time_point now);

 private:
  std::optional<std::chrono::steady_clock::time_point> last_end_;
};

}  // namespace lumeno::shell
