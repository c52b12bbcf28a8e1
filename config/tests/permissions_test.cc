/*
 * Checks the capability built for a service origin: which operations it grants, to which window,
 * and with which URL patterns. Calls are put to check_permission, which yields either a
 * not_allowed error or a pointer to the operation's scope, null when it has none. The tests share
 * one constant capability, except the denial test, which changes its own. The definitions are
 * compared with the granted operations, and glob matching is tested by itself.
 */
#include <gtest/gtest.h>

#include "config/permissions.h"

namespace lumeno::config {
namespace {

// Built once on first use and returned const, so no test can alter what another reads.
const Capability& capability() {
  static const Capability c = main_window_capability("https://desk.example");
  return c;
}

TEST(Permissions, GrantsEveryOperationOnceToTheWindowMainAndDeniesNothing) {
  EXPECT_EQ(capability().granted.size(), 125u);
  EXPECT_TRUE(capability().denied.empty());
  for (const auto& [op, grants] : capability().granted) {
    SCOPED_TRACE(op);
    ASSERT_EQ(grants.size(), 1u);
    EXPECT_EQ(grants[0].windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webviews.empty());
    EXPECT_TRUE(grants[0].local_only);
  }
}

TEST(Permissions, DecidesCallsByOperationWindowAndOrigin) {
  struct Case {
    const char* op;
    const char* window;
    bool local;
    bool allowed;
  };
  // Each refused row misses on one point: an operation without a grant, a window other than main
  // (mainx shows that a shared prefix is not enough), or a remote caller.
  const Case cases[] = {
      {"store|get", "main", true, true},
      {"window|set_size", "main", true, true},
      {"event|listen", "main", true, true},
      {"resources|close", "main", true, true},
      {"menu|set_as_app_menu", "main", true, true},
      {"window|set_title", "main", true, false},
      {"dialog|open", "main", true, false},
      {"fs|read_file", "main", true, false},
      {"shell|execute", "main", true, false},
      {"store|get", "other", true, false},
      {"store|get", "mainx", true, false},
      {"store|get", "", true, false},
      {"store|get", "main", false, false},
      {"http|fetch", "main", false, false},
      {"token_get", "main", true, false},
      {"store", "main", true, false},
      {"", "main", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " from " + c.window + (c.local ? " (local)" : " (remote)"));
    auto r = check_permission(capability(), c.op, Caller{c.window, c.local});
    EXPECT_EQ(r.ok(), c.allowed);
    if (!r.ok()) {
      EXPECT_EQ(r.error().code, "not_allowed");
    }
  }
}

TEST(Permissions, HandsEachScopedOperationItsScopeBuiltFromTheServiceOrigin) {
  const Caller main{"main", true};
  const ScopePatterns service = {"https://desk.example/*"};
  const ScopePatterns opener = {"https://desk.example/devices/*", "https://desk.example/poems/*",
                                "https://desk.example/api/v1/auth/native/*"};
  struct Case {
    const char* op;
    const ScopePatterns* scope;
  };
  // A null scope marks an operation that is allowed but carries no URL patterns.
  const Case cases[] = {
      {"http|fetch", &service},       {"http|fetch_send", &service},     {"http|fetch_read_body", &service},
      {"http|fetch_cancel", &service}, {"http|fetch_cancel_body", &service}, {"opener|open_url", &opener},
      {"store|set", nullptr},          {"window|destroy", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    auto r = check_permission(capability(), c.op, main);
    ASSERT_TRUE(r.ok());
    if (c.scope == nullptr) {
      EXPECT_EQ(*r, nullptr);
    } else {
      ASSERT_NE(*r, nullptr);
      EXPECT_EQ(**r, *c.scope);
    }
  }
  // Five http operations plus opener|open_url make the six scopes expected.
  EXPECT_EQ(capability().scopes.size(), 6u);
}

TEST(Permissions, ADeniedEntryWinsOverAGrant) {
  Capability c = main_window_capability("https://desk.example");
  // The pattern ma* covers main, so the call is refused although the grant is still there;
  // store|set has no denial and still passes.
  c.denied["store|get"].push_back(Grant{{"ma*"}, {}, true, std::nullopt});
  EXPECT_FALSE(check_permission(c, "store|get", Caller{"main", true}).ok());
  EXPECT_TRUE(check_permission(c, "store|set", Caller{"main", true}).ok());
}

TEST(Permissions, EveryGrantedOperationHasItsAllowAndDenyDefinition) {
  std::map<std::string, std::string> allow, deny;
  for (const PermissionDefinition& d : permission_definitions()) {
    // With exactly one operation per definition, the next line can take element 0 of whichever
    // list is filled.
    ASSERT_EQ(d.allow.size() + d.deny.size(), 1u) << d.identifier;
    (d.allow.empty() ? deny : allow)[d.allow.empty() ? d.deny[0] : d.allow[0]] = d.identifier;
  }
  // Equal counts, together with the lookups below, mean the allow definitions name exactly the
  // granted operations.
  EXPECT_EQ(allow.size(), capability().granted.size());
  for (const auto& [op, grants] : capability().granted) {
    EXPECT_TRUE(allow.contains(op)) << op;
    EXPECT_TRUE(deny.contains(op)) << op;
  }
  EXPECT_EQ(allow["http|fetch_read_body"], "http:allow-fetch-read-body");
}

TEST(Permissions, GlobMatching) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A star may stand for nothing, as in m*n against mn, but the pattern must cover the whole text:
  // m*n fails on main-window, which ends in w.
  const Case cases[] = {
      {"main", "main", true},  {"main", "Main", false}, {"main", "main2", false}, {"ma*", "main", true},
      {"*", "", true},         {"?ain", "main", true},  {"m*n", "mn", true},      {"m*n", "main-window", false},
      {"*in*", "main", true},  {"", "", true},          {"", "x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

}  // namespace
}  // namespace lumeno::config
