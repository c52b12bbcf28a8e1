#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "config/security_policy.h"

namespace lumeno::config {
namespace {

TEST(SecurityPolicy, ProductionPolicyIsTheElevenDirectivesInOrder) {
  EXPECT_EQ(render_policy(production_policy("https://desk.example")),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: http://asset.localhost data:; media-src https:; font-src 'self'; "
            "connect-src 'self' ipc: http://ipc.localhost https://desk.example; object-src 'none'; "
            "frame-src 'none'; base-uri 'self'; form-action 'none'");
}

TEST(SecurityPolicy, DevelopmentPolicyDiffersOnlyInItsFourDirectives) {
  ContentPolicy prod = production_policy("http://localhost:3022");
  ContentPolicy dev = development_policy("http://localhost:3022");
  ASSERT_EQ(dev.size(), 11u);
  for (std::size_t i = 0; i < dev.size(); ++i) {
    SCOPED_TRACE(dev[i].name);
    EXPECT_EQ(dev[i].name, prod[i].name);
    bool loosened = dev[i].name == "script-src" || dev[i].name == "style-src" || dev[i].name == "font-src" ||
                    dev[i].name == "connect-src";
    EXPECT_EQ(dev[i].sources != prod[i].sources, loosened);
  }
  EXPECT_EQ(render_policy({dev[6]}),
            "connect-src 'self' ipc: http://ipc.localhost ws://localhost:1421 http://localhost:1420 "
            "http://localhost:3022 http://localhost:3077 http://localhost:3022");
  EXPECT_EQ(render_policy({dev[1]}), "script-src 'self' 'unsafe-inline' http://localhost:1420");
}

TEST(SecurityPolicy, ScriptSourcesAreAppendedToScriptSrcOnly) {
  const std::array<std::string_view, 2> hashes = {"'sha256-a'", "'sha256-b'"};
  std::string text = render_policy(with_script_sources(production_policy("https://desk.example"), hashes));
  EXPECT_NE(text.find("; script-src 'self' 'sha256-a' 'sha256-b'; style-src"), std::string::npos) << text;
  EXPECT_EQ(text.find("sha256-a"), text.rfind("sha256-a"));
}

}  // namespace
}  // namespace lumeno::config
