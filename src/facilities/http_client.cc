#include "facilities/http_client.h"

namespace lumeno::facilities {
namespace {

// The poll wakes at least this often even when no socket stirs, so libcurl's own timers
// (connection time-outs) run.
constexpr int kPollMs = 1000;

}  // namespace

// Global set-up happens before the first multi handle; since 7.84 libcurl makes it thread-safe.
HttpClient::HttpClient() : multi_((curl_global_init(CURL_GLOBAL_DEFAULT), curl_multi_init())) {}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (worker_.joinable()) {
    curl_multi_wakeup(multi_.get());
    worker_.join();
  }
}

void HttpClient::submit(std::shared_ptr<Transfer> transfer) { push(Verb::submit, std::move(transfer)); }
void HttpClient::cancel(std::shared_ptr<Transfer> transfer) { push(Verb::cancel, std::move(transfer)); }
void HttpClient::resume(std::shared_ptr<Transfer> transfer) { push(Verb::resume, std::move(transfer)); }

void HttpClient::push(Verb verb, std::shared_ptr<Transfer> transfer) {
  std::call_once(started_, [this] { worker_ = std::thread([this] { run(); }); });
  {
    std::lock_guard lock(mutex_);
    commands_.push_back({verb, std::move(transfer)});
  }
  curl_multi_wakeup(multi_.get());
}

void HttpClient::end(const std::shared_ptr<Transfer>& transfer, CURLcode code, bool cancelled) {
  if (active_.erase(transfer->easy()) > 0) curl_multi_remove_handle(multi_.get(), transfer->easy());
  transfer->finished(code, cancelled);
  transfer->release_handle();
}

void HttpClient::apply(const Command& command) {
  const auto& transfer = command.transfer;
  const bool active = transfer->easy() != nullptr && active_.contains(transfer->easy());
  switch (command.verb) {
    case Verb::submit:
      if (transfer->easy() == nullptr) return;  // cancelled before the worker saw it
      if (curl_multi_add_handle(multi_.get(), transfer->easy()) != CURLM_OK) {
        end(transfer, CURLE_FAILED_INIT, false);
        return;
      }
      active_.emplace(transfer->easy(), transfer);
      return;
    case Verb::cancel:
      end(transfer, CURLE_ABORTED_BY_CALLBACK, true);
      return;
    case Verb::resume:
      if (active) curl_easy_pause(transfer->easy(), CURLPAUSE_CONT);
      return;
  }
}

void HttpClient::run() {
  for (;;) {
    std::vector<Command> commands;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      commands.swap(commands_);
      stopping = stopping_;
    }
    if (stopping) break;
    for (const auto& command : commands) apply(command);

    int running = 0;
    curl_multi_perform(multi_.get(), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      auto it = active_.find(message->easy_handle);
      if (it == active_.end()) continue;
      auto transfer = it->second;
      end(transfer, message->data.result, false);
    }
    curl_multi_poll(multi_.get(), nullptr, 0, kPollMs, nullptr);
  }
  // Shutting down: the shell's resource table may already be gone, so the transfers are only
  // dropped; their unanswered page calls die with the page.
  for (auto& [easy, transfer] : active_) {
    curl_multi_remove_handle(multi_.get(), easy);
    transfer->release_handle();
  }
  active_.clear();
}

}  // namespace lumeno::facilities
