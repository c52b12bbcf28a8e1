/*
 * Checks HTTP header handling in both directions without a network. Request headers arrive as a
 * JSON list of name and value pairs, and read_request_headers gives back Header pairs or an
 * invalid_argument error. Response heads go into a ResponseHeadParser one raw line at a time, and
 * status, text and headers are read once the blank line has made it report complete.
 */
#include "facilities/http_headers.h"

#include <gtest/gtest.h>

namespace lumeno::facilities {
namespace {

using nlohmann::json;

TEST(RequestHeaders, AcceptsTokensAndRefusesInjection) {
  auto ok = read_request_headers(json::parse(R"([["Authorization","Bearer t"],["x-lumeno-client"," native "]])"));
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->at(1), (Header{"x-lumeno-client", "native"}));

  // Each entry breaks one rule: the outer shape, the pair's length, a value that is not a string,
  // a blank in a name, line breaks in a value, or a name the caller may not set in whatever letter
  // case.
  const char* refused[] = {
      R"({"a":"b"})",
      R"([["a"]])",
      R"([["a", 1]])",
      R"([["bad name","v"]])",
      R"([["x","a\r\nInjected: yes"]])",
      R"([["x","a\nb"]])",
      R"([["Host","evil.example"]])",
      R"([["content-length","0"]])",
      R"([["Transfer-Encoding","chunked"]])",
  };
  for (const char* text : refused) {
    auto r = read_request_headers(json::parse(text));
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().code, "invalid_argument");
  }
  // A default json is null, which must pass, unlike the object refused above.
  EXPECT_TRUE(read_request_headers(json()).ok());
}

TEST(RequestHeaders, LooksNamesUpCaseInsensitively) {
  std::vector<Header> headers = {{"Content-Type", "application/json"}};
  EXPECT_TRUE(has_header(headers, "content-type"));
  EXPECT_TRUE(has_header(headers, "CONTENT-TYPE"));
  EXPECT_FALSE(has_header(headers, "content-length"));
}

std::vector<ResponseHeadParser::Feed> feed_all(ResponseHeadParser& parser, std::initializer_list<const char*> lines) {
  std::vector<ResponseHeadParser::Feed> out;
  for (const char* line : lines) out.push_back(parser.feed(line));
  return out;
}

TEST(ResponseHead, ReadsStatusAndLowerCaseHeaders) {
  ResponseHeadParser parser;
  auto feeds = feed_all(parser, {"HTTP/1.1 201 Created\r\n", "Content-Type: application/json\r\n",
                                 "Set-Auth-Token:  abc \r\n", "X-Long: one\r\n", "\ttwo\r\n", "\r\n"});
  EXPECT_EQ(feeds.back(), ResponseHeadParser::Feed::complete);
  EXPECT_EQ(parser.status(), 201);
  EXPECT_EQ(parser.status_text(), "Created");
  EXPECT_EQ(parser.headers(), (std::vector<Header>{{"content-type", "application/json"},
                                                   {"set-auth-token", "abc"},
                                                   {"x-long", "one two"}}));
}

TEST(ResponseHead, SkipsInterimHeadsAndReadsHttp2) {
  ResponseHeadParser parser;
  // The blank line at index 1 ends the 100 head and yields more, so the status and headers checked
  // below come from the second head.
  auto feeds = feed_all(parser, {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/2 204\r\n", "retry-after: 3\r\n", "\r\n"});
  EXPECT_EQ(feeds[1], ResponseHeadParser::Feed::more);
  EXPECT_EQ(feeds.back(), ResponseHeadParser::Feed::complete);
  EXPECT_EQ(parser.status(), 204);
  EXPECT_EQ(parser.status_text(), "");
  EXPECT_EQ(parser.headers(), (std::vector<Header>{{"retry-after", "3"}}));
}

TEST(ResponseHead, RefusesWhatIsNotAStatusLineAndKeepsHighBytesAsLatin1) {
  ResponseHeadParser bad;
  EXPECT_EQ(bad.feed("garbage\r\n"), ResponseHeadParser::Feed::malformed);
  EXPECT_EQ(ResponseHeadParser().feed("HTTP/1.1 2x0 OK\r\n"), ResponseHeadParser::Feed::malformed);

  ResponseHeadParser parser;
  feed_all(parser, {"HTTP/1.1 200 OK\r\n", "X-Name: caf\xe9\r\n", "\r\n"});
  // The single byte E9 is Latin-1 for é and becomes the UTF-8 pair C3 A9. Left as it was, it would
  // make dump() throw on invalid UTF-8.
  EXPECT_EQ(parser.headers().at(0).second, "caf\xc3\xa9");
  EXPECT_NO_THROW(nlohmann::json(parser.headers()).dump());
}

}  // namespace
}  // namespace lumeno::facilities
