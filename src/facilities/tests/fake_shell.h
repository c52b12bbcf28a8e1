/*
 * Lets a test run a facility without a shell or a page. The call helper wraps an operation in a
 * shell::Call with a fresh FakeReply, hands it to the facility and returns the reply. The facility
 * settles it through resolve or reject, from this thread or another, and the test waits before
 * reading the value or code.
 */
#pragma once
// Test doubles for the shell side of a facility: services that record emitted events, and a
// reply channel a test can wait on while the main context keeps turning.

#include <glib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/facility.h"

namespace lumeno::facilities::testing {

class FakeServices final : public shell::ShellServices {
 public:
  // Throws instead of returning a dummy, so a facility that starts to read the context is noticed.
  const config::AppContext& context() const override { throw std::logic_error("facilities under test read no context"); }
  GtkWindow* main_window() const override { return window; }
  WebKitWebView* main_view() const override { return nullptr; }
  void emit(std::string_view event, const nlohmann::json& payload) override {
    // Events without a listener are dropped, so a test must add the name to listeners before the
    // event is emitted.
    if (has_listener(event)) events.emplace_back(std::string(event), payload);
  }
  bool has_listener(std::string_view event) const override { return listeners.contains(std::string(event)); }
  shell::ResourceTable& resources() override { return table; }

  GtkWindow* window = nullptr;
  std::set<std::string> listeners;
  std::vector<std::pair<std::string, nlohmann::json>> events;
  shell::ResourceTable table;
};

class FakeReply final : public shell::ReplyChannel {
 public:
  void resolve(nlohmann::json value) override { settle(std::move(value), std::nullopt); }
  void reject(std::string code) override { settle(std::nullopt, std::move(code)); }

  /// Waits for the answer, turning the default main context meanwhile.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      // Runs without the mutex held: a callback run here may settle this very reply, and settle
      // takes the same mutex.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::unique_lock lock(mutex_);
      if (answers_ > 0) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      // An answer from another thread wakes this at once. One that needs the main context cannot,
      // so the wait is cut to 5 ms before the context is turned again.
      cv_.wait_for(lock, std::chrono::milliseconds(5));
    }
  }
  bool answered() {
    std::lock_guard lock(mutex_);
    return answers_ > 0;
  }
  int answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // A rejection reads as a string such as "<rejected:network>", so a test expecting an object or
  // null fails with the code in view.
  nlohmann::json value() {
    std::lock_guard lock(mutex_);
    return value_.value_or(nlohmann::json("<rejected:" + code_.value_or("") + ">"));
  }
  // Gives "<resolved>" whenever no code is stored, which includes a reply not yet answered.
  std::string code() {
    std::lock_guard lock(mutex_);
    return code_.value_or("<resolved>");
  }

 private:
  void settle(std::optional<nlohmann::json> value, std::optional<std::string> code) {
    std::lock_guard lock(mutex_);
    // The first answer stands; later ones are only counted, so answers() can reveal a double
    // reply.
    if (answers_++ > 0) return;
    value_ = std::move(value);
    code_ = std::move(code);
    cv_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<nlohmann::json> value_;
  std::optional<std::string> code_;
  int answers_ = 0;
};

/// Hands one call to `facility` and returns its reply channel.
inline std::shared_ptr<FakeReply> call(shell::Facility& facility, std::string_view operation, nlohmann::json args,
                                       const shell::Scope* scope = nullptr) {
  auto reply = std::make_shared<FakeReply>();
  shell::Call c{std::string(facility.name()) + "|" + std::string(operation), std::move(args), reply};
  // A false return means the facility did not take the operation, so the reply is settled here.
  if (!facility.handle(operation, c, scope)) reply->reject("unhandled");
  return reply;
}

}  // namespace lumeno::facilities::testing
