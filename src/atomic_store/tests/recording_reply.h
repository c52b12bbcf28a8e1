#pragma once
// A reply channel that records every answer, for tests of page calls answered from any thread.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/call.h"

namespace lumeno::testing {

struct Answer {
  bool resolved = false;
  nlohmann::json value;
  std::string code;
};

class RecordingReply final : public shell::ReplyChannel {
 public:
  void resolve(nlohmann::json value) override { record({true, std::move(value), {}}); }
  void reject(std::string code) override { record({false, nullptr, std::move(code)}); }

  /// Every answer so far; the channel under test must give exactly one.
  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

  /// Waits for the first answer. The bound is only a safety net against a hung test.
  std::optional<Answer> wait_first() {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, std::chrono::seconds(30), [&] { return !answers_.empty(); })) return std::nullopt;
    return answers_.front();
  }

 private:
  void record(Answer a) {
    {
      std::lock_guard lock(mutex_);
      answers_.push_back(std::move(a));
    }
    cv_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Answer> answers_;
};

inline shell::Call make_call(std::string name, nlohmann::json args, const std::shared_ptr<RecordingReply>& reply) {
  return shell::Call{std::move(name), std::move(args), reply};
}

}  // namespace lumeno::testing
