/*
 * Checks both forms in which a page call arrives, a JSON message and a channel request body, and
 * the texts that go the other way: the channel's answer and the script that sets up the bridge.
 * Each reader is given the run's key and yields either a call with its name and arguments or an
 * error code. A key that is missing, wrong or not text gives "not_allowed"; a malformed call under
 * the right key gives "invalid_argument".
 */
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
      // Arguments that are absent or null still come out as an object, so a handler can look up
      // members without first testing for null.
      EXPECT_TRUE(r->args.is_object());
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, c.code);
    }
  }
}

TEST(BridgeMessage, ReadsChannelRequestsAsAHeadLineThenRawText) {
  // The head's `text` field holds the name of an argument, not the text itself: the raw bytes
  // after the first line become args["contents"], beside the "f" given in JSON.
  const std::string head = json{{"key", kKey}, {"name", "store_write"}, {"args", {{"name", "f"}}}, {"text", "contents"}}.dump();
  struct Case {
    const char* label;
    std::string body;
    const char* code;  // null: accepted with `contents` = the text after the first line
  };
  // The explicit length of 3 keeps the NUL and the "b"; built from the literal alone, the string
  // would end after "a".
  const std::string nul("a\0b", 3);
  // The raw text may not take the name of an argument the head already gives, as "t" does here,
  // since one value would have to replace the other. The last two bodies are not valid UTF-8: 0xC3
  // needs a continuation byte that 0x28 is not, and ED A0 80 spells the surrogate U+D800.
  const Case cases[] = {
      {"text with newlines and a NUL", head + "\nline\n" + nul + "\n\xe2\x9c\x93", nullptr},
      {"empty text", head + "\n", nullptr},
      {"no head line", head, "invalid_argument"},
      {"wrong key", json{{"key", "x"}, {"name", "n"}, {"text", "t"}}.dump() + "\nabc", "not_allowed"},
      {"no text field", json{{"key", kKey}, {"name", "n"}}.dump() + "\nabc", "invalid_argument"},
      {"text names a JSON argument", json{{"key", kKey}, {"name", "n"}, {"args", {{"t", 1}}}, {"text", "t"}}.dump() + "\nabc",
       "invalid_argument"},
      {"head not JSON", "{key\nabc", "invalid_argument"},
      {"text not UTF-8", head + "\n\xc3\x28", "invalid_argument"},
      {"text with a surrogate", head + "\n\xed\xa0\x80", "invalid_argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto r = read_channel_request(c.body, kKey);
    if (c.code == nullptr) {
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(r->name, "store_write");
      EXPECT_EQ(r->args["name"], "f");
      // Only the first newline divides head from text, and later ones belong to the text. When the
      // body ends at that newline, the start equals the body's size and `substr` gives an empty
      // string.
      EXPECT_EQ(r->args["contents"], c.body.substr(c.body.find('\n') + 1));
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().code, c.code);
    }
  }
}

TEST(BridgeMessage, ChannelAnswersCarryTheValueOrTheCode) {
  // Answers are parsed before they are compared, so member order and spacing do not matter.
  EXPECT_EQ(json::parse(channel_answer(json("w\u00e9"))), json({{"ok", true}, {"value", "w\u00e9"}}));
  EXPECT_EQ(json::parse(channel_answer(json(nullptr))), json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(json::parse(channel_answer(fail("store_io"))), json({{"ok", false}, {"code", "store_io"}}));
}

TEST(BridgeMessage, ScriptCarriesTheKeyAndFreezesTheBinding) {
  std::string script = bridge_script(kKey);
  EXPECT_NE(script.find("\"abcdefghij0123456789\""), std::string::npos);
  EXPECT_NE(script.find("window.webkit.messageHandlers[\"lumeno\"]"), std::string::npos);
  // Freezing protects the object's own members; the property flags checked next keep its name from
  // being bound to something else.
  EXPECT_NE(script.find("Object.freeze"), std::string::npos);
  EXPECT_NE(script.find("writable: false, configurable: false"), std::string::npos);
}

}  // namespace
}  // namespace lumeno::shell
