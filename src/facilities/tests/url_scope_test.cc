#include "facilities/url_scope.h"

#include <gtest/gtest.h>

namespace lumeno::facilities {
namespace {

const shell::Scope kHttpScope = {"https://desk.example/*"};
const shell::Scope kOpenerScope = {"https://desk.example/devices/*", "https://desk.example/poems/*",
                                   "https://desk.example/api/v1/auth/native/*"};
const shell::Scope kDevScope = {"http://localhost:3022/*"};

struct Case {
  const char* url;
  const shell::Scope* scope;
  bool allowed;
};

bool allows(const shell::Scope* scope, const char* url) {
  auto parsed = parse_url(url);
  return parsed && scope_allows(scope, *parsed);
}

TEST(UrlScope, MatchesSchemeHostPortThenPath) {
  const Case cases[] = {
      // The service origin with any path.
      {"https://desk.example/api/v1/documents/", &kHttpScope, true},
      {"https://desk.example", &kHttpScope, true},
      {"https://DESK.example:443/api/v1/x/?a=1", &kHttpScope, true},
      {"https://desk.example/a/../api/", &kHttpScope, true},
      // Same path, other scheme, host or port.
      {"http://desk.example/api/v1/documents/", &kHttpScope, false},
      {"https://desk.example.evil/api/", &kHttpScope, false},
      {"https://evil.example/api/", &kHttpScope, false},
      {"https://desk.example:8443/api/", &kHttpScope, false},
      // Disguises for another host.
      {"https://desk.example@evil.example/api/", &kHttpScope, false},
      {"https://user:pw@desk.example/api/", &kHttpScope, false},
      {"https://evil.example/https://desk.example/", &kHttpScope, false},
      {"https://evil.example/?https://desk.example/", &kHttpScope, false},
      // The opener's three page families, never the home page or another site.
      {"https://desk.example/devices/abc", &kOpenerScope, true},
      {"https://desk.example/poems/42/", &kOpenerScope, true},
      {"https://desk.example/api/v1/auth/native/google/?state=x", &kOpenerScope, true},
      {"https://desk.example/", &kOpenerScope, false},
      {"https://desk.example", &kOpenerScope, false},
      {"https://desk.example/devicesX/abc", &kOpenerScope, false},
      {"https://desk.example/api/v1/auth/other/", &kOpenerScope, false},
      {"https://desk.example/poems/../api/v1/documents/", &kOpenerScope, false},
      {"https://other.example/poems/1", &kOpenerScope, false},
      // The development origin keeps its port.
      {"http://localhost:3022/api/v1/me/", &kDevScope, true},
      {"http://localhost:3023/api/v1/me/", &kDevScope, false},
      {"http://localhost/api/v1/me/", &kDevScope, false},
      {"http://127.0.0.1:3022/api/v1/me/", &kDevScope, false},
      // No scope allows nothing.
      {"https://desk.example/api/", nullptr, false},
  };
  for (const auto& c : cases) EXPECT_EQ(allows(c.scope, c.url), c.allowed) << c.url;
}

TEST(UrlScope, RefusesWhatIsNotAnAbsoluteUrl) {
  for (const char* text : {"", "/api/v1/", "desk.example/api", "https://", "https://desk .example/"}) {
    auto parsed = parse_url(text);
    EXPECT_FALSE(parsed.ok()) << text;
  }
  auto with_user = parse_url("https://me@desk.example/");
  ASSERT_FALSE(with_user.ok());
  EXPECT_EQ(with_user.error().code, "url_not_allowed");
}

// A browser, or the service's router, reads "%2e" as a dot and may read "%2f" or "%5c" as a
// separator: "/devices/%2e%2e/account/delete" would match "/devices/*" and open "/account/delete".
// Such paths never reach a scope, opener or HTTP; the query keeps its encoded text.
TEST(UrlScope, RefusesEncodedDotsAndSeparatorsInThePath) {
  const char* refused[] = {
      "https://desk.example/devices/%2e%2e/account/delete",
      "https://desk.example/devices/%2E%2E/account/delete",
      "https://desk.example/devices/.%2e/account/delete",
      "https://desk.example/poems/%2e/x",
      "https://desk.example/devices/a%2fb",
      "https://desk.example/devices/a%2F..%2Fb",
      "https://desk.example/devices/a%5c..%5cb",
      "http://localhost:3022/api/v1/%2e%2e/me/",
  };
  for (const char* url : refused) {
    auto parsed = parse_url(url);
    ASSERT_FALSE(parsed.ok()) << url;
    EXPECT_EQ(parsed.error().code, "url_not_allowed") << url;
  }
  EXPECT_TRUE(allows(&kHttpScope, "https://desk.example/api/v1/search/?q=and%2For%2e"));
  EXPECT_TRUE(allows(&kOpenerScope, "https://desk.example/poems/a%20b"));
}

TEST(UrlScope, GlobStarSpansAnyRun) {
  struct G {
    const char* pattern;
    const char* text;
    bool match;
  };
  const G cases[] = {
      {"/*", "/", true},           {"/*", "/a/b/c", true},        {"/poems/*", "/poems/", true},
      {"/poems/*", "/poems", false}, {"/a*c", "/abbbc", true},      {"/a*c", "/abbbd", false},
      {"/*/x", "/a/b/x", true},    {"/exact", "/exact", true},     {"/exact", "/exact/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;
}

}  // namespace
}  // namespace lumeno::facilities
