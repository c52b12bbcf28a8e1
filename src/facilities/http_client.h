#pragma once
// The HTTP worker: one thread driving a libcurl multi handle, so any number of page requests
// run at once without touching the main loop. The page's side talks to it through a command
// queue; replies leave from the worker through the thread-safe reply channels.

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "facilities/curl_handles.h"
#include "facilities/http_transfer.h"

namespace lumeno::facilities {

class HttpClient final : public TransferDriver {
 public:
  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void submit(std::shared_ptr<Transfer> transfer) override;
  void cancel(std::shared_ptr<Transfer> transfer) override;
  void resume(std::shared_ptr<Transfer> transfer) override;

 private:
  enum class Verb { submit, cancel, resume };
  struct Command {
    Verb verb;
    std::shared_ptr<Transfer> transfer;
  };
  void push(Verb verb, std::shared_ptr<Transfer> transfer);
  void run();
  void apply(const Command& command);
  void end(const std::shared_ptr<Transfer>& transfer, CURLcode code, bool cancelled);

  CurlMulti multi_;
  std::mutex mutex_;
  std::vector<Command> commands_;
  bool stopping_ = false;
  std::once_flag started_;
  std::thread worker_;
  // Worker thread only.
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
};

}  // namespace lumeno::facilities
