/*
 * Checks that tasks which throw do not keep a later task in the main loop from running.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <stdexcept>

#include "shell/main_loop.h"

namespace lumeno::shell {
namespace {

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(MainLoop, ATaskThatThrowsStopsAtTheLoopAndTheNextStillRuns) {
  bool ran = false;
  dispatch([] { throw std::runtime_error("a reply that could not be written"); });
  // An int does not derive from std::exception, so a handler for that type alone would miss it.
  dispatch([] { throw 7; });
  dispatch([&] { ran = true; });
  drain();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace lumeno::shell
