/*
 * Drives route_call with a real capability, event hub and resource table, but with fake facilities
 * and a reply that records what it is told. A call passes the capability check first, then goes to
 * the native command handler, a facility, or the router's own event and resource operations. The
 * tests compare the recorded answers and also the traces left by the handlers, which show whether
 * a refused call got through.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "shell/router.h"

namespace lumeno::shell {
namespace {

using nlohmann::json;

// Records every answer, so a second answer is seen rather than swallowed.
class RecordingReply final : public ReplyChannel {
 public:
  void resolve(json value) override { answers.push_back("ok:" + value.dump()); }
  void reject(std::string code) override { answers.push_back("err:" + code); }
  std::vector<std::string> answers;
};

// Stands in for a real facility: it notes each operation before acting on it, so even one that
// throws or is not known leaves a trace.
class FakeFacility final : public Facility {
 public:
  explicit FakeFacility(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(std::string_view operation, const Call& call, const Scope* scope) override {
    // A null scope means the operation was handed none. Otherwise the first entry is recorded,
    // which requires the scope not to be empty.
    trace.push_back(std::string(operation) + (scope ? " scoped:" + scope->front() : ""));
    if (operation == "throws") throw std::runtime_error("boom /home/writer");
    if (operation == "fetch" || operation == "get" || operation == "open_url") {
      call.reply->resolve(json{{"handled", std::string(operation)}});
      return true;
    }
    // Returning false leaves the reply untouched; the router then answers "not_found" itself.
    return false;
  }
  std::vector<std::string> trace;

 private:
  std::string name_;
};

// `targets` holds pointers to the other members and lambdas that capture `this`, so a fixture must
// stay where it was built and must not be copied or moved.
struct Fixture {
  Fixture() {
    capability = config::main_window_capability("https://desk.example");
    // Without this grant the call would be refused before it reached the facility, and the
    // exception would never be thrown.
    capability.granted["store|throws"].push_back(config::Grant{{"main"}, {}, true, std::nullopt});
    targets.app_handler = [this](const Call& call) {
      app_calls.push_back(call.name);
      if (call.name != "token_get") return false;
      call.reply->resolve("token");
      return true;
    };
    targets.capability = &capability;
    targets.facilities = {&store, &http, &opener};
    targets.events = &events;
    targets.resources = &resources;
    targets.emit_to_page = [this](std::string_view event, const json& payload) {
      emitted.push_back(std::string(event) + "=" + payload.dump());
    };
  }

  // Routes one call and returns the whole list of answers rather than the last. A call left
  // unanswered therefore shows as an empty list and one answered twice as two entries. The list is
  // read as soon as route_call returns, which works because these handlers answer before
  // returning.
  std::vector<std::string> call(const std::string& name, json args = json::object(),
                                config::Caller caller = {"main", true}) {
    auto reply = std::make_shared<RecordingReply>();
    route_call(Call{name, std::move(args), reply}, caller, targets);
    return reply->answers;
  }

  config::Capability capability;
  FakeFacility store{"store"}, http{"http"}, opener{"opener"};
  EventHub events;
  ResourceTable resources;
  RouterTargets targets;
  std::vector<std::string> app_calls, emitted;
};

using Answers = std::vector<std::string>;

TEST(Router, AnswersEveryCallExactlyOnce) {
  struct Case {
    const char* label;
    std::string name;
    config::Caller caller;
    Answers answers;
  };
  // The codes tell two stages apart. "not_allowed" means the capability refused the caller or the
  // operation, as with a remote page or another window. "not_found" means the call was permitted
  // but nobody took it: "store|clear" is granted yet the facility returns false, and
  // "updater|check" is granted yet no such facility is registered. An exception's text, here with
  // a path in it, stays out of the answer, which is just "internal_error".
  const Case cases[] = {
      {"native command taken", "token_get", {"main", true}, {"ok:\"token\""}},
      {"unknown command", "token_steal", {"main", true}, {"err:not_found"}},
      {"native command from a remote page", "token_get", {"main", false}, {"err:not_allowed"}},
      {"native command from another window", "token_get", {"other", true}, {"err:not_allowed"}},
      {"granted operation", "store|get", {"main", true}, {"ok:{\"handled\":\"get\"}"}},
      {"granted operation the facility does not know", "store|clear", {"main", true}, {"err:not_found"}},
      {"ungranted operation", "window|set_title", {"main", true}, {"err:not_allowed"}},
      {"ungranted facility", "dialog|open", {"main", true}, {"err:not_allowed"}},
      {"granted operation from a remote page", "store|get", {"main", false}, {"err:not_allowed"}},
      {"granted operation of an unregistered facility", "updater|check", {"main", true}, {"err:not_found"}},
      {"throwing facility", "store|throws", {"main", true}, {"err:internal_error"}},
      {"empty facility part", "|get", {"main", true}, {"err:not_allowed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Fixture f;
    EXPECT_EQ(f.call(c.name, json::object(), c.caller), c.answers);
  }
}

// The answer alone would not show whether a handler ran before the refusal, so this looks at the
// traces instead.
TEST(Router, RefusedCallsNeverReachAHandler) {
  Fixture f;
  f.call("window|set_title", {{"title", "x"}});
  f.call("store|get", json::object(), {"main", false});
  f.call("token_get", json::object(), {"main", false});
  EXPECT_TRUE(f.store.trace.empty());
  EXPECT_TRUE(f.app_calls.empty());
}

TEST(Router, HandsScopedOperationsTheirScope) {
  Fixture f;
  EXPECT_EQ(f.call("http|fetch"), Answers{"ok:{\"handled\":\"fetch\"}"});
  EXPECT_EQ(f.call("opener|open_url"), Answers{"ok:{\"handled\":\"open_url\"}"});
  EXPECT_EQ(f.call("store|get"), Answers{"ok:{\"handled\":\"get\"}"});
  // The scope entries derive from the address given to main_window_capability: fetch may reach
  // anything below it, open_url only what lies under /devices/. "store|get" carries no scope, so
  // its trace is the bare operation name.
  EXPECT_EQ(f.http.trace, std::vector<std::string>{"fetch scoped:https://desk.example/*"});
  EXPECT_EQ(f.opener.trace, std::vector<std::string>{"open_url scoped:https://desk.example/devices/*"});
  EXPECT_EQ(f.store.trace, std::vector<std::string>{"get"});
}

TEST(Router, EventsReachThePageOnlyWhileItListens) {
  Fixture f;
  // With no listener the emit still succeeds for the caller, but nothing is sent to the page, so
  // `emitted` stays empty.
  EXPECT_EQ(f.call("event|emit", {{"event", "window-focus"}, {"payload", true}}), Answers{"ok:null"});
  EXPECT_EQ(f.call("event|listen", {{"event", "window-focus"}}), Answers{"ok:null"});
  EXPECT_TRUE(f.events.has_listener("window-focus"));
  f.call("event|emit", {{"event", "window-focus"}, {"payload", true}});
  f.call("event|emit_to", {{"target", "main"}, {"event", "window-focus"}, {"payload", false}});
  f.call("event|emit_to", {{"target", "elsewhere"}, {"event", "window-focus"}, {"payload", 1}});
  // An emit without a payload is delivered with null, the third entry expected below.
  f.call("event|emit", {{"event", "window-focus"}});
  EXPECT_EQ(f.call("event|unlisten", {{"event", "window-focus"}}), Answers{"ok:null"});
  f.call("event|emit", {{"event", "window-focus"}, {"payload", true}});
  // Of six emits three arrive: the first came before the listen, the one to "elsewhere" named
  // another target, and the last followed the unlisten.
  EXPECT_EQ(f.emitted, (std::vector<std::string>{"window-focus=true", "window-focus=false", "window-focus=null"}));

  EXPECT_EQ(f.call("event|listen", json::object()), Answers{"err:invalid_argument"});
  EXPECT_EQ(f.call("event|listen", {{"event", "bad name"}}), Answers{"err:invalid_argument"});
  EXPECT_EQ(f.call("event|emit_to", {{"event", "x"}}), Answers{"err:invalid_argument"});
}

TEST(Router, ClosesResourcesByHandle) {
  struct Closing final : Resource {
    explicit Closing(int* n) : closed(n) {}
    void close() override { ++*closed; }
    int* closed;
  };
  Fixture f;
  int closed = 0;
  ResourceId rid = f.resources.add(std::make_shared<Closing>(&closed));
  EXPECT_EQ(f.call("resources|close", {{"rid", rid}}), Answers{"ok:null"});
  // Closing a handle again is answered like the first time, but the resource's close() does not
  // run twice, so the count stays at 1.
  EXPECT_EQ(f.call("resources|close", {{"rid", rid}}), Answers{"ok:null"});
  EXPECT_EQ(closed, 1);
  f.resources.add(std::make_shared<Closing>(&closed));
  f.resources.add(std::make_shared<Closing>(&closed));
  f.resources.close_all();
  // One close by handle and two by close_all make 3; the resource closed earlier is not closed
  // again.
  EXPECT_EQ(closed, 3);
  EXPECT_EQ(f.resources.get<Closing>(rid + 1), nullptr);
  // A handle must be a whole number that fits: text is not converted, 1.5 is not rounded, and
  // 4294967296, one past the largest 32-bit unsigned value, is refused instead of wrapping to 0.
  for (const json& bad : {json("1"), json(-1), json(1.5), json(nullptr), json(4294967296ull)}) {
    EXPECT_EQ(f.call("resources|close", {{"rid", bad}}), Answers{"err:invalid_argument"}) << bad.dump();
  }
}

}  // namespace
}  // namespace lumeno::shell
