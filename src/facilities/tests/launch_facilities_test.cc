/*
 * Exercises what happens around a launch: the order in which facilities are registered, the
 * picking of links from command-line arguments, and the check of a URL against a scope before it
 * is opened. Facilities are called through testing::call, and the fake services keep the emitted
 * events for inspection. The opener test names a log file in an environment variable and reads it
 * back at the end, so it runs only in builds with test hooks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "config/build_settings.h"
#include "facilities/deep_link_facility.h"
#include "facilities/opener_facility.h"
#include "facilities/registry.h"
#include "facilities/tests/fake_shell.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

TEST(Registry, KeepsTheRegistrationOrder) {
  std::vector<std::string> names;
  for (const auto& f : make_facilities()) names.emplace_back(f->name());
  EXPECT_EQ(names, (std::vector<std::string>{"store", "process", "http", "opener", "dialog", "fs", "deep-link",
                                             "updater", "window", "webview", "app", "path", "image", "menu",
                                             "tray"}));
}

TEST(DeepLinks, PicksLumenoLinksFromLaunchArguments) {
  // Two entries are expected back, in argument order and spelled as given, so the scheme matches
  // in any letter case. The bare "lumeno:" has nothing after the colon, the long link has 3009
  // characters, and the last three are not valid UTF-8: a lone FF, a C3 with no byte after it, and
  // ED A0 80, which encodes a surrogate.
  const std::vector<std::string> args = {"/usr/bin/lumeno",
                                         "lumeno://auth/callback?code=abcdefghijklmnop",
                                         "--flag",
                                         "https://desk.example/",
                                         "LUMENO://auth/callback?code=x",
                                         "lumeno:",
                                         "lumeno://a\nb",
                                         "lumeno://" + std::string(3000, 'x'),
                                         // Any local program can launch us with bytes that are not text.
                                         "lumeno://auth/callback?code=\xff",
                                         "lumeno://auth/callback?code=\xc3",
                                         "lumeno://auth/callback?code=\xed\xa0\x80"};
  EXPECT_EQ(deep_links_in(args), (std::vector<std::string>{"lumeno://auth/callback?code=abcdefghijklmnop",
                                                           "LUMENO://auth/callback?code=x"}));
}

TEST(DeepLinks, CurrentFollowsLaunchesAndForwardedOnesReachThePage) {
  testing::FakeServices services;
  services.listeners = {"deep-link-new-url"};
  auto facility = make_deep_link_facility();
  // The flag is true for this process's own launch and false for one forwarded to it. An own
  // launch only sets what get_current returns; a forwarded one also emits an event.
  facility->on_launch({"lumeno"}, true);
  facility->start(services);
  // Before any link has come in the value is null, not an empty array.
  EXPECT_EQ(testing::call(*facility, "get_current", json::object())->value(), nullptr);

  facility->on_launch({"lumeno", "lumeno://auth/callback?code=first"}, true);
  EXPECT_TRUE(services.events.empty());
  EXPECT_EQ(testing::call(*facility, "get_current", json::object())->value(),
            json::array({"lumeno://auth/callback?code=first"}));

  facility->on_launch({"lumeno", "--ignored", "lumeno://auth/callback?code=second"}, false);
  ASSERT_EQ(services.events.size(), 1u);
  EXPECT_EQ(services.events[0].first, "deep-link-new-url");
  EXPECT_EQ(services.events[0].second, json::array({"lumeno://auth/callback?code=second"}));
  // The forwarded link replaces the first one instead of being added to it.
  EXPECT_EQ(testing::call(*facility, "get_current", json::object())->value(),
            json::array({"lumeno://auth/callback?code=second"}));

  // A forwarded launch without links changes nothing.
  facility->on_launch({"lumeno"}, false);
  EXPECT_EQ(services.events.size(), 1u);
}

TEST(Opener, OpensOnlyScopedPagesAndRecordsThemInTestBuilds) {
  // Without the hooks the opener would start a real browser.
  if (!config::kTestHooks) GTEST_SKIP() << "needs a build with test hooks";
  test_support::TempDir temp;
  const std::string log = (temp.path() / "opened.txt").string();
  ::setenv("LUMENO_TEST_OPENER_LOG", log.c_str(), 1);
  const shell::Scope scope = {"https://desk.example/devices/*", "https://desk.example/poems/*",
                              "https://desk.example/api/v1/auth/native/*"};
  auto opener = make_opener_facility();
  struct Case {
    json args;
    const char* outcome;
  };
  const Case cases[] = {
      {{{"url", "https://desk.example/poems/12"}}, "<resolved>"},
      {{{"url", "https://desk.example/api/v1/auth/native/google/?s=1"}}, "<resolved>"},
      {{{"url", "https://desk.example/"}}, "url_not_allowed"},
      {{{"url", "https://evil.example/poems/12"}}, "url_not_allowed"},
      {{{"url", "https://desk.example@evil.example/poems/1"}}, "url_not_allowed"},
      {{{"url", "file:///etc/passwd"}}, "invalid_url"},
      {{{"url", "http://desk.example/poems/12"}}, "url_not_allowed"},
      {{{"url", "https://desk.example/devices/..\\account\\delete"}}, "url_not_allowed"},
      {{{"url", "not a url"}}, "invalid_url"},
      {{{"url", "https://desk.example/poems/1"}, {"with", "firefox"}}, "invalid_argument"},
      {json::object(), "invalid_argument"},
  };
  for (const auto& c : cases) {
    auto reply = testing::call(*opener, "open_url", c.args, &scope);
    ASSERT_TRUE(reply->wait());
    EXPECT_EQ(reply->code(), c.outcome) << c.args.dump();
  }
  ::unsetenv("LUMENO_TEST_OPENER_LOG");
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One line for each resolved case, in call order, shows that the refused URLs were not passed
  // on.
  EXPECT_EQ(text, "https://desk.example/poems/12\nhttps://desk.example/api/v1/auth/native/google/?s=1\n");
}

}  // namespace
}  // namespace lumeno::facilities
