#pragma once
// One HTTP request of the page, from start to the last body byte. The page's calls arrive on
// the main thread, libcurl's callbacks on the HTTP worker; everything they share sits behind
// one mutex, and replies are sent outside it.

#include <curl/curl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "facilities/curl_handles.h"
#include "facilities/http_headers.h"
#include "facilities/url_scope.h"
#include "shell/call.h"
#include "shell/resources.h"

namespace lumeno::facilities {

/// What the page asked for, already checked.
struct HttpRequestSpec {
  std::string method;
  ParsedUrl url;
  std::vector<Header> headers;
  std::optional<std::string> body;
  long connect_timeout_ms = 0;
};

class Transfer;

/// What a transfer asks of the worker that drives it; the worker's calls are thread-safe.
class TransferDriver {
 public:
  virtual ~TransferDriver() = default;
  virtual void submit(std::shared_ptr<Transfer> transfer) = 0;
  virtual void cancel(std::shared_ptr<Transfer> transfer) = 0;
  virtual void resume(std::shared_ptr<Transfer> transfer) = 0;
};

class Transfer : public std::enable_shared_from_this<Transfer> {
 public:
  /// Builds the curl handle for `spec`. Fails with "invalid_argument" for an unusable method.
  static Result<std::shared_ptr<Transfer>> create(HttpRequestSpec spec, shell::ResourceTable& resources,
                                                  std::weak_ptr<TransferDriver> driver);
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  const ParsedUrl& url() const { return spec_.url; }
  void set_request_rid(shell::ResourceId rid) { request_rid_ = rid; }

  // Page side (main thread).
  /// Starts the transfer; `reply` is answered once the head has arrived or the request failed.
  void send(shell::Reply reply);
  /// Answers with the next body piece, the end marker, or the failure; waits while nothing is buffered.
  void read_body(shell::Reply reply);
  /// Abandons the request or its body; pending replies are rejected with "cancelled".
  void cancel();
  /// Abandons the request only while no head has arrived (the body handle owns it after).
  void cancel_request();

  // Worker side.
  CURL* easy() const { return easy_.get(); }
  /// The transfer ended (`code` CURLE_OK for a complete body) or was cancelled by the worker.
  void finished(CURLcode code, bool cancelled);
  /// Releases the curl handle once the worker has removed it from its multi handle.
  void release_handle();

 private:
  Transfer(HttpRequestSpec spec, shell::ResourceTable& resources, std::weak_ptr<TransferDriver> driver);
  Result<void> configure();
  static size_t on_header(char* data, size_t size, size_t count, void* self);
  static size_t on_body(char* data, size_t size, size_t count, void* self);
  size_t header_line(std::string_view line);
  size_t body_bytes(const char* data, size_t length);
  void answer_read(shell::Reply reply, std::unique_lock<std::mutex>& lock);

  HttpRequestSpec spec_;
  shell::ResourceTable& resources_;
  // Weak: a resource closed while the shell shuts down may outlive the worker.
  std::weak_ptr<TransferDriver> driver_;
  // Declared first so it outlives the easy handle that points at it.
  CurlSlist header_list_;
  CurlEasy easy_;

  std::mutex mutex_;
  enum class Phase { idle, sending, head, ended } phase_ = Phase::idle;
  ResponseHeadParser parser_;
  shell::Reply send_reply_;
  shell::Reply read_reply_;
  std::string buffered_;
  bool paused_ = false;
  std::optional<std::string> end_error_;  // set with Phase::ended; empty optional = complete body
  shell::ResourceId request_rid_ = 0;
  shell::ResourceId body_rid_ = 0;
};

/// The page's handle on a request before its head arrives.
class HttpRequestResource final : public shell::Resource {
 public:
  explicit HttpRequestResource(std::shared_ptr<Transfer> t) : transfer(std::move(t)) {}
  void close() override { transfer->cancel_request(); }
  std::shared_ptr<Transfer> transfer;
};

/// The page's handle on a reply body.
class HttpBodyResource final : public shell::Resource {
 public:
  explicit HttpBodyResource(std::shared_ptr<Transfer> t) : transfer(std::move(t)) {}
  void close() override { transfer->cancel(); }
  std::shared_ptr<Transfer> transfer;
};

}  // namespace lumeno::facilities
