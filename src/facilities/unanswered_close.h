#pragma once
// A close request the page holds is finished by the page, which saves first and then destroys
// the window. A page that is alive but busy (a long task, an endless loop) never finishes it,
// and the close button would do nothing for as long as the page stays busy. So the host waits
// well past the page's own close budget, then sends the page a script that does nothing: a
// page that runs it is answering (it may be asking the writer something of its own) and is
// left to finish the close its own way; one that does not, or that the web view reports
// unresponsive, is not, and the writer is asked, as desktops do for a program that stops
// answering, whether to wait or close now. Close now always closes.

#include <chrono>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gobject_ptr.h"

namespace lumeno::facilities {

/// How long the page may hold a close request before it is asked whether it still answers: the
/// page's close flow gives its saving 3,000 ms, then saves the preferences and destroys the
/// window. A page that has not run the question's script within a quarter of this is not
/// answering.
inline constexpr std::chrono::milliseconds kCloseAnswerLimit{8'000};
inline constexpr std::chrono::milliseconds kProbeAnswerLimit{kCloseAnswerLimit / 4};

/// The words of the question.
inline constexpr const char* kNotRespondingTitle = "Lumeno is not responding";
inline constexpr const char* kNotRespondingDetail =
    "The window has not finished closing. You can wait for it, or close it now; words not yet saved may be lost.";

/// The writer's answers, as the question's response ids.
enum CloseAnswer { kWaitForThePage = 1, kCloseNow = 2 };

/// Watches the close requests of one window while the page holds them. Main thread only.
class UnansweredClose {
 public:
  explicit UnansweredClose(std::chrono::milliseconds limit = kCloseAnswerLimit,
                           std::chrono::milliseconds probe_limit = kProbeAnswerLimit)
      : limit_(limit), probe_limit_(probe_limit) {}
  ~UnansweredClose();
  UnansweredClose(const UnansweredClose&) = delete;
  UnansweredClose& operator=(const UnansweredClose&) = delete;

  /// The page was handed a close request of `window`, whose page `view` shows. Once the limit
  /// passes with the window still there, asks the writer unless the page still runs script (a
  /// window without a page is asked about at once), and stops watching when it does; at once
  /// when the view reports the page unresponsive. A request while one is watched changes nothing.
  void held(GtkWindow* window, WebKitWebView* view);

  /// Whether a held close request is still watched: false once the page answered or the window went.
  bool watching() const { return window_ != nullptr; }

 private:
  void wait_a_limit();
  void probe();
  void stop_probe();
  void ask();
  void answered(int response);
  void forget();

  static gboolean on_limit(gpointer self);
  static gboolean on_probe_unanswered(gpointer self);
  static void on_probe_answered(GObject* view, GAsyncResult* result, gpointer self);
  static void on_responsive(WebKitWebView* view, GParamSpec*, gpointer self);
  static void on_response(GtkDialog* dialog, int response, gpointer self);
  static void on_window_gone(GtkWidget*, gpointer self);

  std::chrono::milliseconds limit_;
  std::chrono::milliseconds probe_limit_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* dialog_ = nullptr;
  guint timer_ = 0;
  /// The pending probe's script, cancelled when the watch ends before the page runs it.
  shell::GObjectPtr<GCancellable> probe_;
};

}  // namespace lumeno::facilities
