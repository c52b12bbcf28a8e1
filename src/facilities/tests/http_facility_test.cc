/*
 * Runs the HTTP facility against a loopback server that writes raw HTTP/1.1 replies chosen by
 * path. A request goes in steps: fetch answers with a request id, fetch_send on that id answers
 * with the head and a second id for the body, and fetch_read_body on the second id is repeated
 * until a piece says done, after which that id is unknown. Either stage can be cancelled. The
 * server's handlers run while the test goes on, so gates and a tally are used to hold them back or
 * to learn how far they got.
 */
#include "facilities/http_facility.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "facilities/tests/fake_shell.h"
#include "facilities/tests/loopback_server.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;
using testing::FakeServices;
using testing::LoopbackServer;
using testing::ServerConnection;
using testing::ServerRequest;

// Takes the length from the view, so zero bytes inside the data are encoded too.
std::string b64(std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

// The decoder reports the length; reading the result as a C string would stop at the first zero
// byte.
std::string unb64(const std::string& text) {
  gsize length = 0;
  guchar* raw = g_base64_decode(text.c_str(), &length);
  std::string out(reinterpret_cast<char*>(raw), length);
  g_free(raw);
  return out;
}

// The 256 byte values in order, from 0 to 255, to catch any step that treats a body as text.
std::string all_bytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

/// How many times the server has seen something happen, for a test to wait on.
struct Tally {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  void bump() {
    std::lock_guard lock(m);
    ++count;
    cv.notify_all();
  }
  // Counts bumps made before the call as well, and gives false if the target is not met within ten
  // seconds.
  bool reaches(int target) {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= target; });
  }
};

/// A gate the test opens to let the server go on.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // Once open the gate stays open, so a release that comes before the wait is not lost.
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
  // Gives up silently after ten seconds, so a handler is not stuck for good when a test fails
  // early.
  void wait() {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
  }
};

class HttpFacilityTest : public ::testing::Test {
 protected:
  // The scope is built from the server's origin, so server_ must be declared, and thereby
  // constructed, before scope_.
  HttpFacilityTest()
      : server_([this](const ServerRequest& r, ServerConnection& c) { route(r, c); }),
        scope_{server_.origin() + "/*"},
        facility_(make_http_facility()) {
    facility_->start(services_);
  }

  void route(const ServerRequest& request, ServerConnection& out) {
    const std::string& path = request.path;
    if (path == "/gated") {
      // The head goes out before the gate, so a test can receive it while the body is still held
      // back.
      out.write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n");
      gate_.wait();
      for (int i = 0; i < 5; ++i) out.chunk("data: " + std::to_string(i) + "\n\n");
      // A chunk of length zero marks the end of a chunked body.
      out.write("0\r\n\r\n");
    } else if (path == "/binary") {
      std::string body = all_bytes() + all_bytes();
      out.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/big") {
      std::string piece(64 * 1024, 'x');
      // Announces 64 pieces of 65,536 bytes, 4,194,304 in all, and then writes them one by one.
      out.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(piece.size() * 64) + "\r\n\r\n");
      for (int i = 0; i < 64; ++i) out.write(piece);
    } else if (path == "/redirect") {
      out.write("HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n");
    } else if (path == "/forever") {
      out.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
      // Has no end of its own: it stops when a chunk cannot be written or the client has closed,
      // and the gate then tells the test so.
      while (out.chunk("tick\n") && !out.peer_closed(20)) {
      }
      stream_ended_.release();
    } else if (path == "/echo") {
      // Sends the request back as JSON. The body goes as base64 because a JSON string cannot carry
      // arbitrary bytes.
      json echo = {{"method", request.method}, {"headers", request.headers}, {"body", b64(request.body)}};
      std::string body = echo.dump();
      out.write("HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nX-Mixed-Case: Yes\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
    } else if (path == "/closing") {
      out.write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 5\r\n\r\nwhole");
      // The client closes its end once it has the whole reply.
      out.peer_closed(10'000);
      closed_.bump();
    } else if (path == "/cut") {
      // Promises 1000 bytes but sends 9, so the connection ends in the middle of the body.
      out.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nonly some");
    } else {
      out.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }

  std::shared_ptr<testing::FakeReply> op(std::string_view operation, json args) {
    return testing::call(*facility_, operation, std::move(args), &scope_);
  }

  /// fetch + fetch_send; returns the send reply.
  std::shared_ptr<testing::FakeReply> start(const std::string& path, json extra = json::object()) {
    json args = {{"method", "GET"}, {"url", server_.origin() + path}, {"headers", json::array()}};
    // Keys in extra replace the defaults, so {"method", "PUT"} overrides the GET above.
    args.update(extra);
    auto started = op("fetch", args);
    EXPECT_TRUE(started->wait());
    EXPECT_TRUE(started->value().is_number()) << started->code();
    // Not waited for here, so a test can act while the send is still under way.
    return op("fetch_send", {{"rid", started->value()}});
  }

  /// Reads the body to its end; returns the bytes and how many pieces they came in.
  std::pair<std::string, int> read_all(const json& body_rid) {
    // Each read is answered before the next is sent, so the pieces are joined in order.
    std::string bytes;
    int pieces = 0;
    for (;;) {
      auto read = op("fetch_read_body", {{"rid", body_rid}});
      EXPECT_TRUE(read->wait());
      json chunk = read->value();
      // A rejected read gives a string, not an object. Leaving the loop matters, as no later read
      // would say done. ADD_FAILURE is used because the ASSERT macros cannot return from a
      // function with a result.
      if (!chunk.is_object()) {
        ADD_FAILURE() << "read failed: " << read->code();
        break;
      }
      // The last piece may say done without carrying data, so data is optional and not counted
      // when absent.
      if (chunk.contains("data")) {
        bytes += unb64(chunk["data"]);
        ++pieces;
      }
      if (chunk["done"] == true) break;
    }
    return {bytes, pieces};
  }

  // The gates and the tally are used by the server's handler, so they come before server_: they
  // exist before it starts and outlive it.
  Gate gate_;
  Gate stream_ended_;
  Tally closed_;
  LoopbackServer server_;
  shell::Scope scope_;
  FakeServices services_;
  std::unique_ptr<shell::Facility> facility_;
};

TEST_F(HttpFacilityTest, HeadArrivesBeforeTheBodyWhichStreamsInPieces) {
  auto sent = start("/gated");
  ASSERT_TRUE(sent->wait());
  json head = sent->value();
  EXPECT_EQ(head["status"], 200);
  EXPECT_EQ(head["statusText"], "OK");
  EXPECT_EQ(head["url"], server_.origin() + "/gated");
  // Header names arrive in lower case, as a list of pairs in the order the server sent them.
  EXPECT_EQ(head["headers"][0], json::array({"content-type", "text/event-stream"}));

  // The body is still held back by the server: a read waits.
  auto first = op("fetch_read_body", {{"rid", head["rid"]}});
  EXPECT_FALSE(first->wait(std::chrono::milliseconds(100)));
  gate_.release();
  ASSERT_TRUE(first->wait());
  std::string bytes = unb64(first->value()["data"]);
  auto [rest, pieces] = read_all(head["rid"]);
  // How the five events are divided among the reads is not fixed, so only the joined bytes are
  // compared.
  EXPECT_EQ(bytes + rest, "data: 0\n\ndata: 1\n\ndata: 2\n\ndata: 3\n\ndata: 4\n\n");

  // The finished body's handle is gone.
  auto after = op("fetch_read_body", {{"rid", head["rid"]}});
  ASSERT_TRUE(after->wait());
  EXPECT_EQ(after->code(), "unknown_resource");
}

TEST_F(HttpFacilityTest, AReplyThatHasEndedGivesItsLastPieceAndItsEndInOneRead) {
  // The server learns the client closed the connection just before the client's transfer ends,
  // so a read right after it may still find the transfer running; one of a few must not.
  int whole = 0;
  for (int attempt = 1; attempt <= 5 && whole == 0; ++attempt) {
    auto sent = start("/closing");
    ASSERT_TRUE(sent->wait());
    const json rid = sent->value()["rid"];
    // The tally is not reset between rounds, so the nth attempt waits for the nth close.
    ASSERT_TRUE(closed_.reaches(attempt));
    auto read = op("fetch_read_body", {{"rid", rid}});
    ASSERT_TRUE(read->wait());
    const json chunk = read->value();
    ASSERT_TRUE(chunk.is_object()) << read->code();
    if (chunk["done"] == true) {
      EXPECT_EQ(unb64(chunk["data"]), "whole");
      ++whole;
    } else {
      // The transfer was still running at the first read, so the end comes with a later one; the
      // bytes must add up all the same.
      auto [rest, pieces] = read_all(rid);
      EXPECT_EQ(unb64(chunk["data"]) + rest, "whole");
    }
    // Either way the finished body's handle is gone.
    auto after = op("fetch_read_body", {{"rid", rid}});
    ASSERT_TRUE(after->wait());
    EXPECT_EQ(after->code(), "unknown_resource");
  }
  EXPECT_EQ(whole, 1);
}

TEST_F(HttpFacilityTest, BinaryBytesArriveIntactBothWays) {
  auto got = start("/binary");
  ASSERT_TRUE(got->wait());
  EXPECT_EQ(read_all(got->value()["rid"]).first, all_bytes() + all_bytes());

  // json::array is spelt out because nlohmann turns a braced list of pairs that start with strings
  // into an object, and the headers here go as a list of pairs.
  auto echoed = start("/echo", {{"method", "PUT"},
                                {"headers", json::array({json::array({"Content-Type", "application/octet-stream"}),
                                                         json::array({"X-Empty", ""})})},
                                {"body", b64(all_bytes())}});
  ASSERT_TRUE(echoed->wait());
  EXPECT_EQ(echoed->value()["status"], 201);
  // Only the name is put in lower case; the value keeps its "Yes".
  EXPECT_EQ(echoed->value()["headers"][1], json::array({"x-mixed-case", "Yes"}));
  json echo = json::parse(read_all(echoed->value()["rid"]).first);
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(unb64(echo["body"]), all_bytes());
  EXPECT_EQ(echo["headers"]["content-type"], "application/octet-stream");
  // A header with an empty value must still reach the server, not be dropped on the way.
  EXPECT_EQ(echo["headers"]["x-empty"], "");
  // An Expect header would ask the server for an interim 100 Continue before the body; the client
  // must not add one unasked.
  EXPECT_FALSE(echo["headers"].contains("expect"));
}

TEST_F(HttpFacilityTest, PostWithoutContentTypeSendsNoneAndBigBodiesSurviveBackPressure) {
  auto echoed = start("/echo", {{"method", "POST"}, {"body", b64("{}")}});
  ASSERT_TRUE(echoed->wait());
  json echo = json::parse(read_all(echoed->value()["rid"]).first);
  // No type was given, so none may be made up for the body.
  EXPECT_FALSE(echo["headers"].contains("content-type"));
  EXPECT_EQ(unb64(echo["body"]), "{}");

  auto big = start("/big");
  ASSERT_TRUE(big->wait());
  // Let the host buffer fill and pause before reading.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Compares all 4,194,304 bytes, so a piece lost or repeated around a pause would show.
  EXPECT_EQ(read_all(big->value()["rid"]).first, std::string(64 * 64 * 1024, 'x'));
}

TEST_F(HttpFacilityTest, RedirectIsPassedThroughNotFollowed) {
  auto sent = start("/redirect");
  ASSERT_TRUE(sent->wait());
  EXPECT_EQ(sent->value()["status"], 302);
  EXPECT_EQ(sent->value()["headers"][0], json::array({"location", "/elsewhere"}));
  // A reply with no body still has a body id, and reading it ends at once with no bytes.
  EXPECT_EQ(read_all(sent->value()["rid"]).first, "");
  // A followed redirect would have added "/elsewhere" to the paths the server saw.
  EXPECT_EQ(server_.paths(), std::vector<std::string>{"/redirect"});
}

TEST_F(HttpFacilityTest, CancelMidBodyDropsTheConnection) {
  auto sent = start("/forever");
  ASSERT_TRUE(sent->wait());
  json rid = sent->value()["rid"];
  auto first = op("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(first->wait());
  EXPECT_EQ(first->value()["done"], false);

  auto cancelled = op("fetch_cancel_body", {{"rid", rid}});
  ASSERT_TRUE(cancelled->wait());
  EXPECT_EQ(cancelled->code(), "<resolved>");
  // Proves that cancelling reaches the network: the handler opens this gate only after its writing
  // loop has ended. The wait also returns on a timeout, hence the check that follows.
  stream_ended_.wait();
  EXPECT_TRUE(stream_ended_.open);
  auto after = op("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(after->wait());
  EXPECT_EQ(after->code(), "unknown_resource");
}

TEST_F(HttpFacilityTest, CancelBeforeTheHeadRejectsTheSend) {
  auto started = op("fetch", {{"method", "GET"}, {"url", server_.origin() + "/gated"}});
  ASSERT_TRUE(started->wait());
  auto sent = op("fetch_send", {{"rid", started->value()}});
  // Uses the request id, since no body id is known before the head. The server sends the head of
  // "/gated" without delay, which is why the two can race.
  auto cancelled = op("fetch_cancel", {{"rid", started->value()}});
  ASSERT_TRUE(cancelled->wait());
  ASSERT_TRUE(sent->wait());
  // The head may have raced the cancel; either way the send answered exactly once.
  if (!sent->value().is_object()) {
    EXPECT_EQ(sent->code(), "cancelled");
  }
  EXPECT_EQ(sent->answers(), 1);
  // The handler may still be waiting at the gate; opening it spares the server the ten-second
  // timeout.
  gate_.release();
}

TEST_F(HttpFacilityTest, BodyCutShortIsAnErrorNotAnEnd) {
  auto sent = start("/cut");
  ASSERT_TRUE(sent->wait());
  json rid = sent->value()["rid"];
  std::string got;
  std::string code;
  for (;;) {
    auto read = op("fetch_read_body", {{"rid", rid}});
    ASSERT_TRUE(read->wait());
    // The bytes that did arrive are handed over first, and only then does a read fail, so both are
    // collected and checked after the loop.
    if (!read->value().is_object()) {
      code = read->code();
      break;
    }
    ASSERT_EQ(read->value()["done"], false) << "a short body must not read as complete";
    got += unb64(read->value()["data"]);
  }
  EXPECT_EQ(got, "only some");
  EXPECT_EQ(code, "network");
}

TEST_F(HttpFacilityTest, RefusesOutOfScopeBeforeAnyConnection) {
  LoopbackServer other([](const ServerRequest&, ServerConnection&) {});
  // Each address differs from the scope in one way: another port, a host name in place of the
  // number, a user part, another scheme, and backslashes with ".." in the path.
  const std::string refused[] = {
      other.origin() + "/api/",
      "http://localhost:" + std::to_string(server_.port()) + "/binary",
      "http://user@127.0.0.1:" + std::to_string(server_.port()) + "/binary",
      "https://127.0.0.1:" + std::to_string(server_.port()) + "/binary",
      server_.origin() + "/binary/..\\..\\binary",
  };
  for (const auto& url : refused) {
    auto r = op("fetch", {{"method", "GET"}, {"url", url}});
    ASSERT_TRUE(r->wait());
    EXPECT_EQ(r->code(), "url_not_allowed") << url;
  }
  // Without a scope nothing is allowed, not even the address the fixture's own scope covers.
  auto no_scope = testing::call(*facility_, "fetch", {{"method", "GET"}, {"url", server_.origin() + "/binary"}});
  EXPECT_EQ(no_scope->code(), "url_not_allowed");
  // Leaves a wrongly made connection time to arrive, so that the zero counts mean something.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(other.connections(), 0);
  EXPECT_EQ(server_.connections(), 0);
}

TEST_F(HttpFacilityTest, RefusesMalformedArguments) {
  const json cases[] = {
      {{"url", server_.origin() + "/"}},
      {{"method", "GET"}},
      {{"method", "CONNECT"}, {"url", server_.origin() + "/"}},
      {{"method", "GET"}, {"url", server_.origin() + "/"}, {"headers", {{"Host", "evil"}}}},
      {{"method", "POST"}, {"url", server_.origin() + "/"}, {"body", "not base64!"}},
  };
  for (const auto& args : cases) {
    auto r = op("fetch", args);
    // Read without waiting: these refusals must be given during the call itself, as an unanswered
    // reply would read "<resolved>" and fail.
    EXPECT_EQ(r->code(), "invalid_argument") << args.dump();
  }
  // A well-formed id that nobody holds is unknown, while an id of the wrong type is already a bad
  // argument.
  EXPECT_EQ(op("fetch_send", {{"rid", 999}})->code(), "unknown_resource");
  EXPECT_EQ(op("fetch_send", {{"rid", "1"}})->code(), "invalid_argument");
}

TEST_F(HttpFacilityTest, FiftyConcurrentRequestsAllAnswer) {
  std::vector<std::shared_ptr<testing::FakeReply>> sends;
  // Only the fetch step is waited for inside start, so the sends pile up and run side by side.
  for (int i = 0; i < 50; ++i) sends.push_back(start("/binary"));
  for (auto& sent : sends) {
    ASSERT_TRUE(sent->wait());
    // Twice the 256 byte values makes 512.
    EXPECT_EQ(read_all(sent->value()["rid"]).first.size(), 512u);
  }
  // One connection for each request, none shared between them.
  EXPECT_EQ(server_.connections(), 50);
}

}  // namespace
}  // namespace lumeno::facilities
