// The development flavour's own policy; built into the development flavour's tests only.
#include <gtest/gtest.h>

#include "config/security_policy.h"

namespace lumeno::config {
namespace {

// Walks both policies side by side, so a directive that is moved, renamed, loosened or left
// unloosened by mistake fails under its own name.
TEST(SecurityPolicy, DevelopmentPolicyDiffersOnlyInItsFiveDirectives) {
  ContentPolicy prod = production_policy("http://localhost:3022");
  ContentPolicy dev = development_policy("http://localhost:3022");
  ASSERT_EQ(dev.size(), 11u);
  for (std::size_t i = 0; i < dev.size(); ++i) {
    SCOPED_TRACE(dev[i].name);
    EXPECT_EQ(dev[i].name, prod[i].name);
    bool loosened = dev[i].name == "script-src" || dev[i].name == "style-src" || dev[i].name == "font-src" ||
                    dev[i].name == "connect-src" || dev[i].name == "media-src";
    // The comparison holds both ways: a listed directive equal to production fails just as an
    // unlisted one that differs.
    EXPECT_EQ(dev[i].sources != prod[i].sources, loosened);
  }
  // The address on port 3022 is expected twice, so a policy that dropped repeated sources would
  // fail.
  EXPECT_EQ(render_policy({dev[6]}),
            "connect-src 'self' ipc: ws://localhost:1421 http://localhost:1420 "
            "http://localhost:3022 http://localhost:3077 http://localhost:3022");
  EXPECT_EQ(render_policy({dev[1]}), "script-src 'self' 'unsafe-inline' http://localhost:1420");
}

TEST(SecurityPolicy, DevelopmentPolicyNamesNoLocalHostFormOfTheChannelsAndPlaysFromTheService) {
  const std::string text = render_policy(development_policy("http://localhost:3022"));
  EXPECT_EQ(text.find(".localhost"), std::string::npos) << text;
  // Index 4 is media-src, which gains the plain-http service address beside https:.
  EXPECT_EQ(render_policy({development_policy("http://localhost:3022")[4]}), "media-src https: http://localhost:3022");
}

}  // namespace
}  // namespace lumeno::config
