#include <gtest/gtest.h>

#include "shell/bridge_message.h"

namespace lumeno::shell {
namespace {

using nlohmann::json;
constexpr std::string_view kKey = "abcdefghij0123456789";

TEST(BridgeMessage, AcceptsOnlyWellFormedMessagesWithTheRunsKey) {
  struct Case {
    const char* label;
    json message;
    const char* code;  // null: accepted
  };
  const Case cases[] = {
      {"full", {{"key", kKey}, {"name", "token_get"}, {"args", {{"origin", "x"}}}}, nullptr},
      {"no args", {{"key", kKey}, {"name", "store|get"}}, nullptr},
      {"null args", {{"key", kKey}, {"name", "store|get"}, {"args", nullptr}}, nullptr},
      {"no key", {{"name", "token_get"}, {"args", json::object()}}, "not_allowed"},
      {"wrong key", {{"key", "abcdefghij0123456788"}, {"name", "token_get"}}, "not_allowed"},
      {"key not text", {{"key", 12}, {"name", "token_get"}}, "not_allowed"},
      {"no name", {{"key", kKey}, {"args", json::object()}}, "invalid_argument"},
      {"empty name", {{"key", kKey}, {"name", ""}}, "invalid_argument"},
      {"name not text", {{"key", kKey}, {"name", 3}}, "invalid_argument"},
      {"args array", {{"key", kKey}, {"name", "token_get"}, {"args", json::array()}}, "invalid_argument"},
      {"args text", {{"key", kKey}, {"name", "token_get"}, {"args", "x"}}, "invalid_argument"},
      {"not an object", json::array({kKey, "token_get"}), "invalid_argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = read_page_message(c.message, kKey);
    if (c.code == nullptr) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r->name, c.message["name"]);
      EXPECT_TRUE(r->args.is_object());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, c.code);
    }
  }
}

TEST(BridgeMessage, ScriptCarriesTheKeyAndFreezesTheBinding) {
  std::string script = bridge_script(kKey);
  EXPECT_NE(script.find("\"abcdefghij0123456789\""), std::string::npos);
  EXPECT_NE(script.find("window.webkit.messageHandlers[\"lumeno\"]"), std::string::npos);
  EXPECT_NE(script.find("Object.freeze"), std::string::npos);
  EXPECT_NE(script.find("writable: false, configurable: false"), std::string::npos);
}

}  // namespace
}  // namespace lumeno::shell
