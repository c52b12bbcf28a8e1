#pragma once
// A close request the page holds is finished by the page, which saves first and then destroys
// the window. A page that is alive but busy (a long task, an endless loop) never finishes it,
// and the close button would do nothing for as long as the page stays busy. So the host waits
// well past the page's own close budget, or until the web view reports the page unresponsive,
// and then asks the writer, as desktops do for a program that stops answering, whether to wait
// or close now. Close now always closes.

#include <chrono>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace lumeno::facilities {

/// How long the page may hold a close request before the writer is asked: the page's close
/// flow gives its saving 3,000 ms, then saves the preferences and destroys the window.
inline constexpr std::chrono::milliseconds kCloseAnswerLimit{8'000};

/// The words of the question.
inline constexpr const char* kNotRespondingTitle = "Lumeno is not responding";
inline constexpr const char* kNotRespondingDetail =
    "The window has not finished closing. You can wait for it, or close it now; words not yet saved may be lost.";

/// The writer's answers, as the question's response ids.
enum CloseAnswer { kWaitForThePage = 1, kCloseNow = 2 };

/// Watches the close requests of one window while the page holds them. Main thread only.
class UnansweredClose {
 public:
  explicit UnansweredClose(std::chrono::milliseconds limit = kCloseAnswerLimit) : limit_(limit) {}
  ~UnansweredClose();
  UnansweredClose(const UnansweredClose&) = delete;
  UnansweredClose& operator=(const UnansweredClose&) = delete;

  /// The page was handed a close request of `window`, whose page `view` shows. Asks the writer
  /// once the limit passes, or at once when the view reports the page unresponsive, unless the
  /// window is gone by then. A request while one is held changes nothing.
  void held(GtkWindow* window, WebKitWebView* view);

 private:
  void ask();
  void answered(int response);
  void forget();

  static gboolean on_limit(gpointer self);
  static void on_responsive(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_response(GtkDialog* dialog, int response, gpointer self);
  static void on_window_gone(GtkWidget*, gpointer self);

  std::chrono::milliseconds limit_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* dialog_ = nullptr;
  guint timer_ = 0;
};

}  // namespace lumeno::facilities
