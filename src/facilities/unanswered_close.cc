#include "facilities/unanswered_close.h"

#include <utility>

namespace lumeno::facilities {

UnansweredClose::~UnansweredClose() { forget(); }

void UnansweredClose::held(GtkWindow* window, WebKitWebView* view) {
  if (window_ != nullptr) return;
  window_ = window;
  view_ = view;
  g_signal_connect(window, "destroy", G_CALLBACK(&UnansweredClose::on_window_gone), this);
  if (view != nullptr) {
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(&UnansweredClose::on_responsive), this);
  }
  wait_a_limit();
  if (view != nullptr && !webkit_web_view_get_is_web_process_responsive(view)) ask();
}

void UnansweredClose::wait_a_limit() {
  if (timer_ == 0) timer_ = g_timeout_add(static_cast<guint>(limit_.count()), &UnansweredClose::on_limit, this);
}

void UnansweredClose::probe() {
  if (view_ == nullptr) return ask();
  probe_.reset(g_cancellable_new());
  timer_ = g_timeout_add(static_cast<guint>(probe_limit_.count()), &UnansweredClose::on_probe_unanswered, this);
  webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, probe_.get(),
                                      &UnansweredClose::on_probe_answered, this);
}

void UnansweredClose::ask() {
  if (dialog_ != nullptr || window_ == nullptr) return;
  if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
  stop_probe();
  // GtkAlertDialog needs GTK 4.10; Debian 12 has 4.8.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  dialog_ = gtk_message_dialog_new(window_, flags, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", kNotRespondingTitle);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s", kNotRespondingDetail);
  gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Wait", kWaitForThePage);
  gtk_dialog_add_button(GTK_DIALOG(dialog_), "_Close Now", kCloseNow);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), kWaitForThePage);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_title(GTK_WINDOW(dialog_), kNotRespondingTitle);
  g_signal_connect(dialog_, "response", G_CALLBACK(&UnansweredClose::on_response), this);
  gtk_window_present(GTK_WINDOW(dialog_));
}

void UnansweredClose::answered(int response) {
  GtkWidget* dialog = std::exchange(dialog_, nullptr);
  if (dialog != nullptr) gtk_window_destroy(GTK_WINDOW(dialog));
  if (window_ == nullptr) return;
  if (response == kCloseNow) {
    // Destroying the last window ends the process, whatever the page is doing.
    gtk_window_destroy(window_);
    return;
  }
  // Waiting (or dismissing the question) gives the page another full limit before asking again.
  wait_a_limit();
}

void UnansweredClose::forget() {
  if (timer_ != 0) g_source_remove(std::exchange(timer_, 0));
  stop_probe();
  if (GtkWidget* dialog = std::exchange(dialog_, nullptr); dialog != nullptr) {
    g_signal_handlers_disconnect_by_data(dialog, this);
    gtk_window_destroy(GTK_WINDOW(dialog));
  }
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(std::exchange(view_, nullptr), this);
  if (window_ != nullptr) g_signal_handlers_disconnect_by_data(std::exchange(window_, nullptr), this);
}

gboolean UnansweredClose::on_limit(gpointer self) {
  auto* watch = static_cast<UnansweredClose*>(self);
  watch->timer_ = 0;
  watch->probe();
  return G_SOURCE_REMOVE;
}

gboolean UnansweredClose::on_probe_unanswered(gpointer self) {
  auto* watch = static_cast<UnansweredClose*>(self);
  watch->timer_ = 0;
  watch->ask();
  return G_SOURCE_REMOVE;
}

void UnansweredClose::on_probe_answered(GObject* view, GAsyncResult* result, gpointer self) {
  GError* raw = nullptr;
  shell::GObjectPtr<JSCValue> value(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  shell::GErrorPtr error(raw);
  // Cancelled: the watch ended, or the writer is being asked already; `self` may be gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* watch = static_cast<UnansweredClose*>(self);
  watch->probe_.reset();
  // The page ran the script: it is answering, and finishes the close its own way (it may be
  // asking the writer whether to keep the window); the next close request is watched afresh.
  // A page that could not run it has ended.
  if (value) watch->forget();
  else watch->ask();
}

void UnansweredClose::stop_probe() {
  if (probe_) g_cancellable_cancel(probe_.get());
  probe_.reset();
}

void UnansweredClose::on_responsive(WebKitWebView* view, GParamSpec*, gpointer self) {
  if (!webkit_web_view_get_is_web_process_responsive(view)) static_cast<UnansweredClose*>(self)->ask();
}

void UnansweredClose::on_response(GtkDialog*, int response, gpointer self) {
  static_cast<UnansweredClose*>(self)->answered(response);
}

void UnansweredClose::on_window_gone(GtkWidget*, gpointer self) { static_cast<UnansweredClose*>(self)->forget(); }

}  // namespace lumeno::facilities
