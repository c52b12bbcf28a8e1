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

// A browser reads "\" as "/" and "%2e" as a dot; a server may read "%2f" or "%5c" as a
// separator, decode "%25" a second time, cut at "%00", or drop the ";..." of a segment:
// "/devices/..\account\delete" would match "/devices/*" and open "/account/delete". Such paths
// never reach a scope, whichever it is; the query keeps its text.
TEST(UrlScope, RefusesPathsThatClimbOnceABrowserOrServerReadsThem) {
  struct Refused {
    const char* url;
    const char* code;
  };
  const Refused refused[] = {
      // Encoded dots and separators, in any case.
      {"https://desk.example/devices/%2e%2e/account/delete", "url_not_allowed"},
      {"https://desk.example/devices/%2E%2E/account/delete", "url_not_allowed"},
      {"https://desk.example/devices/.%2e/account/delete", "url_not_allowed"},
      {"https://desk.example/devices/%2E./account/delete", "url_not_allowed"},
      {"https://desk.example/poems/%2e/x", "url_not_allowed"},
      {"https://desk.example/devices/a%2fb", "url_not_allowed"},
      {"https://desk.example/devices/a%2F..%2Fb", "url_not_allowed"},
      {"https://desk.example/devices/a%5c..%5cb", "url_not_allowed"},
      {"https://desk.example/devices/a%5C..%5Cb", "url_not_allowed"},
      // A literal backslash, in every scope's URLs.
      {"https://desk.example/devices/..\\account\\delete", "url_not_allowed"},
      {"https://desk.example/poems/1\\..\\..\\account", "url_not_allowed"},
      {"https://desk.example/api/v1/auth/native/..\\..\\..\\me/", "url_not_allowed"},
      {"http://localhost:3022/api/v1/..\\me/", "url_not_allowed"},
      // Encoded once more, encoded controls, and a climb with a parameter on it.
      {"https://desk.example/devices/%252e%252e/account", "url_not_allowed"},
      {"https://desk.example/devices/%255c", "url_not_allowed"},
      {"https://desk.example/devices/a%00.html", "url_not_allowed"},
      {"https://desk.example/devices/..%09/account", "url_not_allowed"},
      {"https://desk.example/devices/.%0a./account", "url_not_allowed"},
      {"https://desk.example/devices/..;/account/delete", "url_not_allowed"},
      {"http://localhost:3022/api/v1/%2e%2e/me/", "url_not_allowed"},
      // A browser drops a tab or a line break inside the URL; the parser refuses them whole.
      {"https://desk.example/devices/.\t./account", "invalid_url"},
      {"https://desk.example/devices/.\n./account", "invalid_url"},
      {"https://desk.example/devices/.\r./account", "invalid_url"},
      {" https://desk.example/devices/x", "invalid_url"},
      {"https://desk.example\\.evil.example/devices/x", "invalid_url"},
  };
  for (const Refused& r : refused) {
    auto parsed = parse_url(r.url);
    ASSERT_FALSE(parsed.ok()) << r.url;
    EXPECT_EQ(parsed.error().code, r.code) << r.url;
  }
  EXPECT_TRUE(allows(&kHttpScope, "https://desk.example/api/v1/search/?q=and%2For%2e%5c\\"));
  EXPECT_TRUE(allows(&kOpenerScope, "https://desk.example/poems/a%20b"));
  EXPECT_TRUE(allows(&kOpenerScope, "https://desk.example/poems/a..b/c."));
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
