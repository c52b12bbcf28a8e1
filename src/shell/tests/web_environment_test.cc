#include "shell/web_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumeno::shell {
namespace {

TEST(WebEnvironment, ProductionClearsWhatOpensThePageAndKeepsTheDrawingSwitches) {
  struct Case {
    const char* name;
    bool kept;
  };
  const Case cases[] = {
      // Serve the page to another program, or drive it.
      {"WEBKIT_INSPECTOR_SERVER", false},
      {"WEBKIT_INSPECTOR_HTTP_SERVER", false},
      {"WEBKIT_INSPECTOR_RESOURCES_PATH", false},
      // Loosen or replace the web processes, log their traffic, change the script engine.
      {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", false},
      {"WEBKIT_INJECTED_BUNDLE_PATH", false},
      {"WEBKIT_EXEC_PATH", false},
      {"WEBKIT_WEB_PROCESS_CMD_PREFIX", false},
      {"WEBKIT_DEBUG", false},
      {"JSC_useDollarVM", false},
      // How the page is drawn, and everything that is not WebKit's.
      {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", true},
      {"WEBKIT_DISABLE_DMABUF_RENDERER", true},
      {"WEBKIT_DISABLE_COMPOSITING_MODE", true},
      {"LUMENO_WEBKIT_INSPECTOR_SERVER", true},
      {"XDG_DATA_HOME", true},
  };
  for (const Case& c : cases) ASSERT_EQ(::setenv(c.name, "127.0.0.1:9", 1), 0) << c.name;
  clear_webkit_environment();
  for (const Case& c : cases) {
    EXPECT_EQ(std::getenv(c.name) != nullptr, c.kept) << c.name;
    ::unsetenv(c.name);
  }
}

}  // namespace
}  // namespace lumeno::shell
