#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "config/security_policy.h"

namespace lumeno::config {
namespace {

TEST(SecurityPolicy, ProductionPolicyIsTheElevenDirectivesInOrder) {
  EXPECT_EQ(render_policy(production_policy("https://desk.example")),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' asset: data:; media-src https:; font-src 'self'; "
            "connect-src 'self' ipc: https://desk.example; object-src 'none'; "
            "frame-src 'none'; base-uri 'self'; form-action 'none'");
}

// The channels' local host names resolve, on Linux, to whatever listens on port 80 of this
// machine: no source may name them.
TEST(SecurityPolicy, NoPolicyNamesTheLocalHostFormsOfTheChannels) {
  for (const ContentPolicy& policy :
       {production_policy("https://desk.example"), served_policy("http://localhost:3022", true),
        served_policy("https://desk.example", false)}) {
    const std::string text = render_policy(policy);
    EXPECT_EQ(text.find(".localhost"), std::string::npos) << text;
  }
}

// The stand-in serves its recordings from its own plain-http origin; only a development build
// may play from it, and no build plays from any other plain-http address.
TEST(SecurityPolicy, TheServedPolicyAdmitsTheServiceOriginForMediaInDevelopmentOnly) {
  struct Case {
    const char* origin;
    bool development;
    const char* media;
  };
  const Case cases[] = {
      {"http://localhost:3022", true, "media-src https: http://localhost:3022"},
      {"https://desk.example", false, "media-src https:"},
  };
  for (const Case& c : cases) {
    const ContentPolicy served = served_policy(c.origin, c.development);
    ASSERT_EQ(served.size(), 11u);
    EXPECT_EQ(render_policy({served[4]}), c.media) << c.origin;
    ContentPolicy expected = production_policy(c.origin);
    expected[4] = served[4];
    EXPECT_EQ(render_policy(served), render_policy(expected)) << "only media-src differs";
  }
}

TEST(SecurityPolicy, ScriptSourcesAreAppendedToScriptSrcOnly) {
  const std::array<std::string_view, 2> hashes = {"'sha256-a'", "'sha256-b'"};
  std::string text = render_policy(with_script_sources(production_policy("https://desk.example"), hashes));
  EXPECT_NE(text.find("; script-src 'self' 'sha256-a' 'sha256-b'; style-src"), std::string::npos) << text;
  EXPECT_EQ(text.find("sha256-a"), text.rfind("sha256-a"));
}

}  // namespace
}  // namespace lumeno::config
