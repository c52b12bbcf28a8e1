/*
 * Feeds the crash policy invented clock times, so the reload window is tested without waiting.
 */
#include "shell/page_crash.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumeno::shell {
namespace {

using std::chrono::seconds;
using Step = PageCrashPolicy::Step;

TEST(PageCrashPolicy, ReloadsOnceAndGivesUpOnASecondEndSoonAfter) {
  struct Case {
    const char* name;
    std::vector<seconds> ends;  // since the first
    std::vector<Step> steps;
  };
  // The window's edge is exclusive: an end one second short of it gives up, while one exactly at
  // it reloads. In the last case the gaps are one window and two, so each end reloads.
  const Case cases[] = {
      {"one end", {seconds(0)}, {Step::reload}},
      {"a second end soon after", {seconds(0), seconds(5)}, {Step::reload, Step::give_up}},
      {"a second end at the edge of the window", {seconds(0), kPageCrashWindow - seconds(1)}, {Step::reload, Step::give_up}},
      {"ends far apart", {seconds(0), kPageCrashWindow, kPageCrashWindow * 3}, {Step::reload, Step::reload, Step::reload}},
  };
  const auto start = std::chrono::steady_clock::time_point{} + seconds(1000);
  for (const Case& c : cases) {
    // A policy remembers earlier ends, so each case needs its own.
    PageCrashPolicy policy;
    std::vector<Step> steps;
    for (seconds at : c.ends) steps.push_back(policy.on_page_ended(start + at));
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

}  // namespace
}  // namespace lumeno::shell
