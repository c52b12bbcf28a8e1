/*
 * Checks the shell's decisions that need no window or web view: which URIs count as the app's own,
 * which launch arguments pass on as deep links, when an event has a listener, and what script
 * carries an event to the page. Most checks are tables of input and verdict. The listener test is
 * one running sequence over a single hub, so each of its steps depends on those before it.
 */
#include <gtest/gtest.h>

#include "shell/app_scheme.h"
#include "shell/event_hub.h"
#include "shell/shell.h"

namespace lumeno::shell {
namespace {

TEST(AppScheme, RecognisesOnlyItsOwnSchemeAndHost) {
  struct Case {
    const char* uri;
    bool app;
  };
  const Case cases[] = {
      {"lumeno-app://localhost/index.html", true},
      {"lumeno-app://localhost/", true},
      {"LUMENO-APP://LOCALHOST/index.html#/library", true},
      {"lumeno-app://localhost:8080/index.html", false},
      {"lumeno-app://evil@localhost/index.html", false},
      {"lumeno-app://localhost.evil.example/", false},
      {"lumeno-app://other/index.html", false},
      {"lumeno://localhost/index.html", false},
      {"lumeno://auth/callback?code=1", false},
      {"http://localhost/index.html", false},
      {"file:///index.html", false},
      {"about:blank", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
  // The function that builds the document's URI and the one that recognises it must agree, or the
  // app would treat its own page as foreign.
  EXPECT_TRUE(is_app_uri(app_document_uri("index.html")));
}

// The first argument is skipped as the program's path, so a deep link standing alone in that place
// yields nothing. The scheme matches in either case and the argument is handed on as written,
// while a bare "lumeno" has no colon and is dropped.
TEST(LaunchArguments, OnlyDeepLinksReachTheFacilities) {
  EXPECT_EQ(deep_link_arguments({"/usr/bin/lumeno", "--foo", "lumeno://auth/callback?code=1", "https://x.example",
                                 "LUMENO:other", "lumeno", "lumeno-app://localhost/"}),
            (std::vector<std::string>{"lumeno://auth/callback?code=1", "LUMENO:other"}));
  EXPECT_TRUE(deep_link_arguments({"lumeno://auth/callback"}).empty());
  EXPECT_TRUE(deep_link_arguments({}).empty());
}

TEST(EventHub, CountsListenersPerEvent) {
  EventHub hub;
  hub.listen("window-moved");
  hub.listen("window-moved");
  hub.unlisten("window-moved");
  EXPECT_TRUE(hub.has_listener("window-moved"));
  hub.unlisten("window-moved");
  // Two listens and one unlisten left a count of one, and the line before brought it to zero. This
  // surplus unlisten must not take it below zero, or the next listen would only bring it back to
  // zero and go unnoticed.
  hub.unlisten("window-moved");
  EXPECT_FALSE(hub.has_listener("window-moved"));
  hub.listen("window-moved");
  EXPECT_TRUE(hub.has_listener("window-moved"));
  hub.clear();
  EXPECT_FALSE(hub.has_listener("window-moved"));
}

TEST(EventHub, DeliveryScriptQuotesEverythingItCarries) {
  EXPECT_EQ(event_delivery_script("deep-link-new-url", nlohmann::json::array({"lumeno://auth/callback?x=\"</script>"})),
            "window.__LUMENO_EVENTS__ && window.__LUMENO_EVENTS__(\"deep-link-new-url\", "
            "[\"lumeno://auth/callback?x=\\\"</script>\"]);");
  EXPECT_EQ(event_delivery_script("window-focus", true).find("\u2028"), std::string::npos);
  // A payload that is not text never stops the delivery: the bad bytes become U+FFFD.
  EXPECT_EQ(event_delivery_script("deep-link-new-url", nlohmann::json::array({"code=\xff"})),
            "window.__LUMENO_EVENTS__ && window.__LUMENO_EVENTS__(\"deep-link-new-url\", [\"code=\\ufffd\"]);");
  struct Case {
    const char* name;
    bool valid;
  };
  const Case names[] = {{"window-moved", true}, {"a:b/c_d", true}, {"", false}, {"a b", false}, {"a\"", false}};
  for (const Case& c : names) EXPECT_EQ(valid_event_name(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace lumeno::shell
