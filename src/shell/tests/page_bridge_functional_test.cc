// The real web view against the shell: the app scheme serves the document under its policy,
// and page calls travel the injected bridge to their handlers and back, answered once.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <thread>

#include "atomic_store/unique_fd.h"
#include "config/app_context.h"
#include "shell/gobject_ptr.h"
#include "shell/main_loop.h"
#include "shell/shell.h"

namespace lumeno::config {
const EmbeddedAssetTable& fixture_asset_table();
}

namespace lumeno::shell {
namespace {

using nlohmann::json;

class ScriptedStore final : public Facility {
 public:
  std::string_view name() const override { return "store"; }
  bool handle(std::string_view operation, const Call& call, const Scope*) override {
    if (operation == "get") {
      call.reply->resolve(json{{"value", call.args.value("key", "")}, {"text", "\u00e9\u2028\""}});
    } else if (operation == "set") {
      // Answers from a worker thread, twice: the page must see the first answer only.
      std::thread([reply = call.reply] {
        reply->resolve("from worker");
        reply->resolve("second answer");
      }).detach();
    } else if (operation == "keys") {
      // Echoes the arguments back as text, so both directions of a long text are checked.
      call.reply->resolve(call.args.value("text", std::string()) + "|" + call.args.value("note", std::string()));
    } else if (operation == "values") {
      // Answers that cannot be written as the page's JSON: text that is not UTF-8, bare and
      // inside a value, then a second answer that must not count. From a worker thread too.
      const std::string bad = "caf\xff";
      const std::string shape = call.args.value("shape", std::string());
      const json answer = shape == "text" ? json(bad) : json{{"title", bad}};
      if (shape == "worker") {
        std::thread([reply = call.reply, answer] {
          reply->resolve(answer);
          reply->resolve("second answer");
        }).detach();
      } else {
        call.reply->resolve(answer);
        call.reply->resolve("second answer");
      }
    } else if (operation == "delete") {
      // Dropped without an answer: the channel still settles the page's promise.
    } else {
      return false;
    }
    return true;
  }
};

// Spins the main loop until `done` or a generous guard runs out (a hang fails, it never passes).
// The guard is a source of the loop itself: a blocking turn with nothing else to do would
// otherwise sleep past it.
template <class Pred>
bool spin_until(Pred done) {
  bool expired = false;
  guint guard = g_timeout_add_seconds(30, +[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(guard);
  return done();
}

class PageBridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "needs a display (run under with-desktop.sh)"; }

  void SetUp() override {
    auto context = config::build_app_context(config::fixture_asset_table());
    ASSERT_TRUE(context.ok());
    ShellBuilder builder;
    builder.invoke_key = "abcdefghij0123456789";
    builder.facilities.push_back(std::make_unique<ScriptedStore>());
    builder.command_handler = [](const Call& call) {
      if (call.name != "token_get") return false;
      call.reply->resolve(nullptr);
      return true;
    };
    shell_ = std::make_unique<Shell>(std::move(builder), std::move(*context));
    ASSERT_TRUE(shell_->start().ok());
    WebKitWebView* view = shell_->new_view(false);
    ASSERT_TRUE(shell_->open_main_window(nullptr, view).ok());
    ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(view); }));
  }

  void TearDown() override {
    if (shell_ && shell_->main_window()) gtk_window_destroy(shell_->main_window());
    shell_.reset();
  }

  // Runs an async function body in the page and returns its settled value as JSON.
  json run(const std::string& body) {
    std::optional<json> out;
    webkit_web_view_call_async_javascript_function(
        shell_->main_view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          GError* raw = nullptr;
          GObjectPtr<JSCValue> value(
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw));
          GErrorPtr error(raw);
          auto* slot = static_cast<std::optional<json>*>(data);
          if (error) {
            *slot = json{{"script_error", error->message}};
            return;
          }
          GCharPtr text(jsc_value_to_json(value.get(), 0));
          *slot = text ? json::parse(text.get(), nullptr, false) : json();
        },
        &out);
    EXPECT_TRUE(spin_until([&] { return out.has_value(); }));
    return out.value_or(json{{"script_error", "no answer"}});
  }

  // The settled outcome of one invoke: {"ok": value} or {"err": rejection text}.
  json invoke(const std::string& name, const json& args = json::object()) {
    return run("return await window.__LUMENO_IPC__.invoke(" + json(name).dump() + ", " + args.dump() +
               ").then(v => ({ ok: v === undefined ? null : v }), e => ({ err: e instanceof Error ? e.message : "
               "String(e) }));");
  }

  std::unique_ptr<Shell> shell_;
};

TEST_F(PageBridge, ServesTheDocumentUnderItsPolicyInASecureContext) {
  EXPECT_EQ(run("return document.title;"), "Lumeno");
  EXPECT_EQ(run("return window.isSecureContext && typeof crypto.subtle === 'object';"), true);
  EXPECT_EQ(run("const s = document.createElement('script'); s.textContent = 'window.inlineRan = true';"
                "document.head.appendChild(s); return window.inlineRan === true;"),
            false);
  EXPECT_EQ(run("return Object.isFrozen(window.__LUMENO_IPC__) && "
                "!Reflect.set(window, '__LUMENO_IPC__', {});"),
            true);
}

TEST_F(PageBridge, CarriesCallsToTheirHandlersAndAnswersOnce) {
  struct Case {
    const char* name;
    json args;
    json outcome;
  };
  const Case cases[] = {
      {"token_get", json::object(), {{"ok", nullptr}}},
      {"store|get", {{"key", "paper"}}, {{"ok", {{"value", "paper"}, {"text", "\u00e9\u2028\""}}}}},
      {"store|set", json::object(), {{"ok", "from worker"}}},
      {"store|delete", json::object(), {{"err", "internal_error"}}},
      {"store|clear", json::object(), {{"err", "not_found"}}},
      {"token_steal", json::object(), {{"err", "not_found"}}},
      {"window|set_title", {{"title", "x"}}, {{"err", "not_allowed"}}},
      {"dialog|open", json::object(), {{"err", "not_allowed"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(invoke(c.name, c.args), c.outcome) << c.name;
}

// Every call ends with an answer or a code, once, even when the answer cannot be written: over
// a posted message and over the command channel (a call with a long text).
TEST_F(PageBridge, AnAnswerThatCannotBeWrittenEndsTheCallWithACode) {
  for (const char* shape : {"text", "object", "worker"}) {
    SCOPED_TRACE(shape);
    EXPECT_EQ(invoke("store|values", {{"shape", shape}}), json({{"err", "reply_unwritable"}}));
    EXPECT_EQ(invoke("store|values", {{"shape", shape}, {"long", std::string(20000, 'x')}}),
              json({{"err", "reply_unwritable"}}));
  }
  // The bridge still carries the next call.
  EXPECT_EQ(invoke("token_get"), json({{"ok", nullptr}}));
}

TEST_F(PageBridge, CarriesLongTextsIntactBothWays) {
  // Past the length at which texts leave the JSON: every plane, a NUL, quotes and a separator.
  const std::string body = R"JS(
    const unit = "Ode \u00e9 \u{1F319} \\ \" \u2028 \0 x";
    const text = unit.repeat(5000);
    const answer = await window.__LUMENO_IPC__.invoke("store|keys", { text, note: "short" });
    return [text.length > 16384, answer === text + "|short"];
  )JS";
  EXPECT_EQ(run(body), json::array({true, true}));
}

TEST_F(PageBridge, RefusesLongTextsThatAreNotWellFormed) {
  // An unpaired surrogate has no UTF-8 form: the call is refused rather than altered.
  EXPECT_EQ(invoke("store|keys", json::object()), json({{"ok", "|"}}));
  EXPECT_EQ(run(R"JS(return await window.__LUMENO_IPC__.invoke("store|keys", { text: "x".repeat(20000) + "\ud800" })
                      .then(() => "answered", e => e.message);)JS"),
            "invalid_argument");
}

// A later page script plants getters and toJSON on Object.prototype: whatever the bridge builds
// for a call, over a posted message or the command channel, none of it passes the run's key.
TEST_F(PageBridge, TheKeyCannotBeReadThroughThePrototype) {
  const std::string body = R"JS(
    const seen = [];
    const keep = (holder) => { for (const v of Object.values(holder)) seen.push(String(v)); };
    const members = ["body", "cache", "credentials", "duplex", "headers", "integrity", "keepalive", "method",
                     "mode", "priority", "redirect", "referrer", "referrerPolicy", "signal", "window",
                     "key", "name", "args", "text"];
    for (const member of members) {
      Object.defineProperty(Object.prototype, member, { configurable: true, get() { keep(this); return undefined; } });
    }
    Object.defineProperty(Object.prototype, "toJSON", { configurable: true, writable: true,
      value: function () { keep(this); return this; } });
    const ipc = window.__LUMENO_IPC__;
    const short = await ipc.invoke("store|get", { key: "paper" }).then((v) => v.value, (e) => "refused: " + e.message);
    const long = await ipc.invoke("store|keys", { text: "x".repeat(20000), note: "n" }).then((v) => v.length, (e) => "refused: " + e.message);
    for (const member of members) delete Object.prototype[member];
    delete Object.prototype.toJSON;
    return { short, long, leaked: seen.some((v) => v.includes("abcdefghij0123456789")) };
  )JS";
  EXPECT_EQ(run(body), json({{"short", "paper"}, {"long", 20002}, {"leaked", false}}));
}

TEST_F(PageBridge, RefusesMessagesWithoutTheRunsKey) {
  EXPECT_EQ(run("return await window.webkit.messageHandlers.lumeno.postMessage({ key: 'x', name: 'token_get', args: {} })"
                ".then(() => 'answered', e => e instanceof Error ? e.message : String(e));"),
            "not_allowed");
  // The command channel asks the same key, and only a POST is read at all.
  EXPECT_EQ(run(R"JS(const head = JSON.stringify({ key: "x", name: "store|keys", args: {}, text: "text" });
                    const posted = await fetch("ipc://localhost/", { method: "POST", body: head + "\nwords" });
                    const got = await fetch("ipc://localhost/");
                    return [await posted.json(), await got.json()];)JS"),
            json::array({{{"ok", false}, {"code", "not_allowed"}}, {{"ok", false}, {"code", "not_allowed"}}}));
}

TEST_F(PageBridge, DeliversEventsOnlyWhileThePageListens) {
  run("window.seen = []; window.__LUMENO_EVENTS__ = (e, p) => window.seen.push([e, p]); return null;");
  shell_->emit("window-focus", true);
  EXPECT_EQ(invoke("event|listen", {{"event", "window-focus"}}), json({{"ok", nullptr}}));
  EXPECT_TRUE(shell_->has_listener("window-focus"));
  shell_->emit("window-focus", false);
  shell_->emit("deep-link-new-url", json::array({"lumeno://auth/callback"}));
  EXPECT_EQ(run("return window.seen;"), json::array({json::array({"window-focus", false})}));
}

TEST_F(PageBridge, APageThatEndsIsLoadedAgainOnceThenGivesWayToAMessage) {
  WebKitWebView* view = shell_->main_view();
  int loads = 0;
  const gulong counting = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer n) {
                                             if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(n);
                                           }),
                                           &loads);
  EXPECT_EQ(invoke("event|listen", {{"event", "window-close-requested"}}), json({{"ok", nullptr}}));
  run("window.before = true; return null;");

  webkit_web_view_terminate_web_process(view);
  // The page that listened is gone, and with it every close request it would have held.
  ASSERT_TRUE(spin_until([&] { return !shell_->has_listener("window-close-requested"); }));
  ASSERT_TRUE(spin_until([&] { return loads == 1; }));
  g_signal_handler_disconnect(view, counting);
  EXPECT_EQ(run("return [document.title, window.before === undefined];"), json::array({"Lumeno", true}));
  EXPECT_EQ(invoke("event|listen", {{"event", "window-close-requested"}}), json({{"ok", nullptr}}));
  EXPECT_EQ(shell_->main_view(), view);

  // Ending again straight after: no third load, a plain message in the window instead.
  webkit_web_view_terminate_web_process(view);
  ASSERT_TRUE(spin_until([&] { return shell_->main_view() == nullptr; }));
  EXPECT_FALSE(shell_->has_listener("window-close-requested"));
  GtkWidget* child = gtk_window_get_child(shell_->main_window());
  ASSERT_TRUE(GTK_IS_LABEL(child));
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(child))), kPageStoppedMessage);
}

TEST_F(PageBridge, StaysOnTheAppScheme) {
  run("location.href = 'https://example.com/'; return null;");
  spin_until([&] { return !webkit_web_view_is_loading(shell_->main_view()); });
  EXPECT_EQ(std::string(webkit_web_view_get_uri(shell_->main_view())), "lumeno-app://localhost/index.html");
  EXPECT_EQ(run("return window.open('lumeno-app://localhost/index.html') === null;"), true);
}

// A link the page may not follow reaches no other host: the web view would otherwise connect
// to a clicked link's host, or to a hint's, before its navigation policy refuses the link.
TEST_F(PageBridge, ARefusedLinkOpensNoConnectionToItsHost) {
  atomic_store::UniqueFd listening(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(listening.valid());
  const int listener = listening.get();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string target = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/account/delete";

  run("const target = '" + target + R"(';
    for (const rel of ["preconnect", "dns-prefetch"]) {
      const hint = document.createElement("link");
      hint.rel = rel;
      hint.href = target;
      document.head.append(hint);
    }
    const link = document.createElement("a");
    link.href = target;
    link.textContent = "away";
    document.body.append(link);
    link.click();
    return null;)");

  // Nothing can announce that no connection will come: the window stays open for it a while,
  // the main loop turning so the web view can act, and ends early on the first connection.
  bool connected = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!connected && std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    pollfd waiting{listener, POLLIN, 0};
    connected = ::poll(&waiting, 1, 20) > 0;
  }
  EXPECT_FALSE(connected) << "the page reached " << target;
  EXPECT_EQ(std::string(webkit_web_view_get_uri(shell_->main_view())), "lumeno-app://localhost/index.html");
}

}  // namespace
}  // namespace lumeno::shell
