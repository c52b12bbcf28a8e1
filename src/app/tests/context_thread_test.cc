/*
 * Calls build_context_on_thread twice with the same fixture asset table: once for a usable
 * context, and once with an environment switch set that must turn into an error code.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/context_thread.h"
#include "config/build_settings.h"

namespace lumeno::config {
const EmbeddedAssetTable& fixture_asset_table();
}

namespace lumeno::app {
namespace {

TEST(ContextThread, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
  auto context = build_context_on_thread(config::fixture_asset_table());
  ASSERT_TRUE(context.ok());
  EXPECT_EQ(context->assets, &config::fixture_asset_table());
  EXPECT_NE(context->window("main"), nullptr);
  EXPECT_EQ(kContextStackBytes, 8'388'608u);
}

TEST(ContextThread, ReportsAForcedContextFailureInATestHookBuild) {
  if (!config::kTestHooks) GTEST_SKIP() << "the forcing switch exists in test-hook builds only";
  ASSERT_EQ(setenv("LUMENO_TEST_FAIL_CONTEXT", "1", 1), 0);
  auto context = build_context_on_thread(config::fixture_asset_table());
  // Cleared before the assertions, because a failed ASSERT leaves the test at once and the
  // variable would stay set for later tests in this process.
  unsetenv("LUMENO_TEST_FAIL_CONTEXT");
  ASSERT_FALSE(context.ok());
  EXPECT_EQ(context.error().code, "context_invalid");
}

}  // namespace
}  // namespace lumeno::app
