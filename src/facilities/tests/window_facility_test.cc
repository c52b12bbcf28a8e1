#include "facilities/window_facility.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "facilities/tests/fake_shell.h"
#include "facilities/unanswered_close.h"
#include "shell/gobject_ptr.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// Turns the main context until `done` holds or the limit passes; X round trips need a few turns.
bool settle(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

class WindowFacilityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gtk_init(); }

  // A short limit before the writer is asked about a close the page holds.
  static constexpr std::chrono::milliseconds kAnswerLimit{300};

  WindowFacilityTest() : facility_(make_window_facility(kAnswerLimit)) {
    window_ = GTK_WINDOW(gtk_window_new());
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_set_default_size(window_, 640, 480);
    gtk_window_set_title(window_, "Lumeno");
    gtk_window_present(window_);
    settle([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_)) && gtk_widget_get_width(GTK_WIDGET(window_)) > 0; });
    services_.window = window_;
    facility_->start(services_);
    facility_->on_main_window(services_);
  }
  ~WindowFacilityTest() override {
    if (window_ != nullptr) gtk_window_destroy(window_);
    settle([&] { return window_ == nullptr; });
  }

  json ok(std::string_view operation, json args = json::object()) {
    auto reply = testing::call(*facility_, operation, std::move(args));
    EXPECT_TRUE(reply->wait());
    EXPECT_EQ(reply->code(), "<resolved>") << operation;
    return reply->value();
  }

  std::unique_ptr<shell::Facility> facility_;
  testing::FakeServices services_;
  GtkWindow* window_ = nullptr;
};

TEST_F(WindowFacilityTest, SetSizeThenPositionReadsBack) {
  services_.listeners = {"window-moved", "window-resized"};
  ok("set_size", {{"width", 800}, {"height", 600}});
  ok("set_position", {{"x", 100}, {"y", 120}});
  json size, at;
  EXPECT_TRUE(settle([&] {
    size = ok("inner_size");
    at = ok("outer_position");
    return size == json{{"width", 800}, {"height", 600}} && at == json{{"x", 100}, {"y", 120}};
  })) << size << " " << at;

  EXPECT_TRUE(settle([&] {
    for (const auto& [event, payload] : services_.events) {
      if (event == "window-moved" && payload == json{{"x", 100}, {"y", 120}}) return true;
    }
    return false;
  }));
  bool resized = false;
  for (const auto& [event, payload] : services_.events) {
    resized = resized || (event == "window-resized" && payload == json{{"width", 800}, {"height", 600}});
  }
  EXPECT_TRUE(resized) << json(services_.events).dump();
}

TEST_F(WindowFacilityTest, ReadsMonitorsAndFlags) {
  json monitors = ok("available_monitors");
  ASSERT_EQ(monitors.size(), 1u);
  EXPECT_EQ(monitors[0]["size"], (json{{"width", 1920}, {"height", 1080}}));
  EXPECT_EQ(monitors[0]["position"], (json{{"x", 0}, {"y", 0}}));
  EXPECT_EQ(ok("primary_monitor"), monitors[0]);
  EXPECT_EQ(ok("monitor_from_point", {{"x", 5}, {"y", 5}}), monitors[0]);
  EXPECT_EQ(ok("monitor_from_point", {{"x", 5000}, {"y", 5}}), nullptr);
  EXPECT_EQ(ok("scale_factor"), 1);
  EXPECT_EQ(ok("title"), "Lumeno");
  EXPECT_EQ(ok("is_visible"), true);
  EXPECT_EQ(ok("is_maximized"), false);
  EXPECT_EQ(ok("get_all_windows"), json::array({"main"}));
  EXPECT_EQ(ok("theme"), "light");

  for (const json& args : {json{{"width", "wide"}, {"height", 10}}, json{{"width", 0}, {"height", 10}},
                           json{{"width", 1e300}, {"height", 10}}, json{{"height", 10}}}) {
    EXPECT_EQ(testing::call(*facility_, "set_size", args)->code(), "invalid_argument") << args;
  }
  EXPECT_EQ(testing::call(*facility_, "set_position", {{"x", -1e12}, {"y", 0}})->code(), "invalid_argument");
  auto unsupported = testing::call(*facility_, "activity_name", json::object());
  EXPECT_EQ(unsupported->code(), "unsupported");
  auto other = testing::call(*facility_, "title", {{"label", "other"}});
  EXPECT_EQ(other->code(), "unknown_window");
}

TEST_F(WindowFacilityTest, CloseRequestIsHeldOnlyWhileThePageListens) {
  services_.listeners = {"window-close-requested"};
  gtk_window_close(window_);
  settle([] { return false; }, std::chrono::milliseconds(50));
  ASSERT_NE(window_, nullptr);
  ASSERT_FALSE(services_.events.empty());
  EXPECT_EQ(services_.events.back().first, "window-close-requested");

  // The page finishes its close flow with destroy.
  ok("destroy");
  EXPECT_TRUE(settle([&] { return window_ == nullptr; }));
}

// The question about a close the page has not finished, while it is shown.
GtkDialog* question() {
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
    g_object_unref(window);  // the list keeps it alive
    if (GTK_IS_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
        g_strcmp0(gtk_window_get_title(window), kNotRespondingTitle) == 0) {
      return GTK_DIALOG(window);
    }
  }
  return nullptr;
}

// A page that is alive but never finishes the close it holds: the writer is asked, may wait
// (and is asked again later), and can always close.
TEST_F(WindowFacilityTest, ACloseThePageNeverFinishesAsksTheWriterWhoCanAlwaysClose) {
  services_.listeners = {"window-close-requested"};
  gtk_window_close(window_);
  GtkDialog* asked = nullptr;
  ASSERT_TRUE(settle([&] { return (asked = question()) != nullptr; }));
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(asked)), window_);

  gtk_dialog_response(asked, kWaitForThePage);
  EXPECT_EQ(question(), nullptr);
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(settle([&] { return (asked = question()) != nullptr; }));

  gtk_dialog_response(asked, kCloseNow);
  EXPECT_TRUE(settle([&] { return window_ == nullptr; }));
  EXPECT_EQ(question(), nullptr);
}

// A page that still runs script while it holds the close (asking the writer something of its
// own, say) is left to finish it; one that stops answering is asked about.
TEST(UnansweredCloseTest, AsksAboutAPageThatStopsAnsweringOnly) {
  gtk_init();
  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
  // Kept past the window, so the looping page's process can be ended at the close.
  shell::GObjectPtr<WebKitWebView> kept(WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new())));
  WebKitWebView* view = kept.get();
  gtk_window_set_child(window, GTK_WIDGET(view));
  gtk_window_present(window);
  webkit_web_view_load_html(view, "<p>a page</p>", "about:blank");
  ASSERT_TRUE(settle([&] { return !webkit_web_view_is_loading(view); }, std::chrono::seconds(30)));

  // The page gets a short while to hold the close, then a long one to run the probe, so a busy
  // machine that is slow to run it is not taken for a page that stopped answering.
  constexpr std::chrono::milliseconds kLimit{200};
  UnansweredClose watch(kLimit, std::chrono::seconds(10));
  watch.held(window, view);
  // The idle page answers the probe at the end of the limit; the watch ends without asking.
  ASSERT_TRUE(settle([&] { return !watch.watching() || question() != nullptr; }, std::chrono::seconds(30)));
  EXPECT_EQ(question(), nullptr);
  EXPECT_FALSE(watch.watching());

  // Stuck in a task that never ends, the page holds the next close request unanswered.
  webkit_web_view_evaluate_javascript(view, "setTimeout(() => { for (;;) {} }, 0);", -1, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
  watch.held(window, view);
  GtkDialog* asked = nullptr;
  ASSERT_TRUE(settle([&] { return (asked = question()) != nullptr; }, std::chrono::seconds(60)));
  gtk_dialog_response(asked, kCloseNow);
  EXPECT_TRUE(settle([&] { return window == nullptr; }));
  webkit_web_view_terminate_web_process(view);
}

TEST_F(WindowFacilityTest, CloseRequestWithoutListenerClosesNatively) {
  gtk_window_close(window_);
  EXPECT_TRUE(settle([&] { return window_ == nullptr; }));
  EXPECT_TRUE(services_.events.empty());
}

}  // namespace
}  // namespace lumeno::facilities
