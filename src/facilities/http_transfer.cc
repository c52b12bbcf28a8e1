#include "facilities/http_transfer.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace lumeno::facilities {
namespace {

// A reader that stops reading must not make the host hold an unbounded reply: past this much
// unread body the transfer pauses until the page reads again.
constexpr size_t kMaxBuffered = 1 << 20;
// The most one read hands the page; base64 makes it a third larger on the bridge.
constexpr size_t kMaxChunk = 1 << 20;
// No host-side limit may cut the page's longest request (the 180 s arc request) short.
constexpr long kDefaultConnectTimeoutMs = 180'000;

std::string base64(std::string_view bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(encoded);
  g_free(encoded);
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

bool usable_method(std::string_view method) {
  // The page may not open a tunnel or have the server echo its headers back.
  static constexpr std::array<std::string_view, 3> kRefused = {"CONNECT", "TRACE", "TRACK"};
  if (method.empty() || method.size() > 32) return false;
  if (!std::all_of(method.begin(), method.end(), [](unsigned char c) { return std::isalpha(c) || c == '-' || c == '_'; })) {
    return false;
  }
  return std::find(kRefused.begin(), kRefused.end(), upper(method)) == kRefused.end();
}

std::string code_word(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "timeout";
    default:
      return "network";
  }
}

nlohmann::json head_json(const ResponseHeadParser& head, const std::string& url, shell::ResourceId body_rid) {
  nlohmann::json headers = nlohmann::json::array();
  for (const auto& [name, value] : head.headers()) headers.push_back({name, value});
  return {{"status", head.status()},
          {"statusText", head.status_text()},
          {"url", url},
          {"headers", std::move(headers)},
          {"rid", body_rid}};
}

}  // namespace

Transfer::Transfer(HttpRequestSpec spec, shell::ResourceTable& resources, std::weak_ptr<TransferDriver> driver)
    : spec_(std::move(spec)), resources_(resources), driver_(std::move(driver)) {}

Result<std::shared_ptr<Transfer>> Transfer::create(HttpRequestSpec spec, shell::ResourceTable& resources,
                                                   std::weak_ptr<TransferDriver> driver) {
  if (!usable_method(spec.method)) return fail(std::string(shell::kInvalidArgument), "method");
  std::shared_ptr<Transfer> transfer(new Transfer(std::move(spec), resources, std::move(driver)));
  if (auto configured = transfer->configure(); !configured) return configured.error();
  return transfer;
}

Result<void> Transfer::configure() {
  easy_.reset(curl_easy_init());
  if (!easy_) return fail("network", "curl_easy_init");
  CURL* c = easy_.get();
  const std::string method = upper(spec_.method);
  CURLcode rc = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (rc == CURLE_OK) rc = curl_easy_setopt(c, option, value);
  };
  set(CURLOPT_CURLU, spec_.url.handle.get());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, spec_.connect_timeout_ms > 0 ? spec_.connect_timeout_ms : kDefaultConnectTimeoutMs);
  set(CURLOPT_TIMEOUT_MS, 0L);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_PRIVATE, this);

  if (method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (spec_.body || method == "POST") {
    // libcurl reads the body in place while sending; it lives in spec_ for the transfer's life.
    if (!spec_.body) spec_.body.emplace();
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(spec_.body->size()));
    set(CURLOPT_POSTFIELDS, spec_.body->data());
  }
  if (method != "GET" && method != "HEAD" && method != "POST") set(CURLOPT_CUSTOMREQUEST, spec_.method.c_str());

  curl_slist* list = nullptr;
  auto append = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next == nullptr) rc = CURLE_OUT_OF_MEMORY;
    else list = next;
  };
  for (const auto& [name, value] : spec_.headers) append(value.empty() ? name + ";" : name + ": " + value);
  // libcurl would otherwise add a form content type to every body and wait for 100-continue.
  if (!has_header(spec_.headers, "content-type")) append("Content-Type:");
  append("Expect:");
  header_list_.reset(list);
  set(CURLOPT_HTTPHEADER, header_list_.get());
  if (rc != CURLE_OK) return fail("network", curl_easy_strerror(rc));
  return {};
}

void Transfer::send(shell::Reply reply) {
  std::unique_lock lock(mutex_);
  if (phase_ != Phase::idle) {
    lock.unlock();
    reply->reject("already_sent");
    return;
  }
  auto driver = driver_.lock();
  if (!driver) {
    lock.unlock();
    reply->reject("cancelled");
    return;
  }
  phase_ = Phase::sending;
  send_reply_ = std::move(reply);
  lock.unlock();
  driver->submit(shared_from_this());
}

void Transfer::read_body(shell::Reply reply) {
  std::unique_lock lock(mutex_);
  if (read_reply_) {
    lock.unlock();
    reply->reject("read_in_progress");
    return;
  }
  answer_read(std::move(reply), lock);
}

void Transfer::answer_read(shell::Reply reply, std::unique_lock<std::mutex>& lock) {
  if (!buffered_.empty()) {
    size_t take = std::min(buffered_.size(), kMaxChunk);
    std::string chunk = buffered_.substr(0, take);
    buffered_.erase(0, take);
    if (buffered_.empty() && phase_ == Phase::ended && !end_error_) {
      // The last piece of a reply that has ended carries the end with it: a short reply then
      // costs the page one read, not a read and a second one that only learns of the end.
      auto rid = std::exchange(body_rid_, 0);
      lock.unlock();
      if (rid != 0) resources_.close(rid);
      reply->resolve({{"done", true}, {"data", base64(chunk)}});
      return;
    }
    bool wake = paused_ && buffered_.size() < kMaxBuffered;
    if (wake) paused_ = false;
    lock.unlock();
    reply->resolve({{"done", false}, {"data", base64(chunk)}});
    if (auto driver = driver_.lock(); wake && driver) driver->resume(shared_from_this());
    return;
  }
  if (phase_ == Phase::ended) {
    auto error = end_error_;
    auto rid = std::exchange(body_rid_, 0);
    lock.unlock();
    // The handle goes before the answer, so a page that reads again after the end learns it is gone.
    if (rid != 0) resources_.close(rid);
    if (error) reply->reject(*error);
    else reply->resolve({{"done", true}});
    return;
  }
  read_reply_ = std::move(reply);
}

void Transfer::cancel() {
  std::unique_lock lock(mutex_);
  if (phase_ == Phase::ended) return;
  auto driver = driver_.lock();
  if (phase_ != Phase::idle && driver) {
    lock.unlock();
    driver->cancel(shared_from_this());
    return;
  }
  lock.unlock();
  finished(CURLE_ABORTED_BY_CALLBACK, true);
}

void Transfer::cancel_request() {
  std::unique_lock lock(mutex_);
  bool before_head = phase_ == Phase::idle || phase_ == Phase::sending;
  lock.unlock();
  if (before_head) cancel();
}

void Transfer::finished(CURLcode code, bool cancelled) {
  std::unique_lock lock(mutex_);
  if (phase_ == Phase::ended) return;
  const bool awaiting_head = phase_ == Phase::sending || phase_ == Phase::idle;
  phase_ = Phase::ended;
  if (cancelled) end_error_ = "cancelled";
  else if (code != CURLE_OK) end_error_ = code_word(code);
  auto send_reply = std::move(send_reply_);
  auto request_rid = std::exchange(request_rid_, 0);
  if (auto read_reply = std::move(read_reply_)) answer_read(std::move(read_reply), lock);
  if (!lock.owns_lock()) lock.lock();
  // A cancelled body is never read again, so its handle goes now rather than wait for the page.
  auto body_rid = cancelled ? std::exchange(body_rid_, 0) : 0;
  const std::string failure = end_error_.value_or("network");
  lock.unlock();
  if (body_rid != 0) resources_.close(body_rid);
  // A transfer that ended without a complete head (a refused connection, a reply that is not
  // HTTP) fails the send.
  if (send_reply && awaiting_head) send_reply->reject(failure);
  if (request_rid != 0) resources_.close(request_rid);
}

void Transfer::release_handle() {
  easy_.reset();
  header_list_.reset();
}

size_t Transfer::on_header(char* data, size_t size, size_t count, void* self) {
  return static_cast<Transfer*>(self)->header_line(std::string_view(data, size * count));
}

size_t Transfer::on_body(char* data, size_t size, size_t count, void* self) {
  return static_cast<Transfer*>(self)->body_bytes(data, size * count);
}

size_t Transfer::header_line(std::string_view line) {
  std::unique_lock lock(mutex_);
  if (phase_ != Phase::sending) return line.size();
  switch (parser_.feed(line)) {
    case ResponseHeadParser::Feed::malformed:
      return 0;  // ends the transfer with a write error; the send fails as "network"
    case ResponseHeadParser::Feed::more:
      return line.size();
    case ResponseHeadParser::Feed::complete:
      break;
  }
  phase_ = Phase::head;
  body_rid_ = resources_.add(std::make_shared<HttpBodyResource>(shared_from_this()));
  auto reply = std::move(send_reply_);
  auto request_rid = std::exchange(request_rid_, 0);
  nlohmann::json head = head_json(parser_, spec_.url.text, body_rid_);
  lock.unlock();
  if (reply) reply->resolve(std::move(head));
  if (request_rid != 0) resources_.close(request_rid);
  return line.size();
}

size_t Transfer::body_bytes(const char* data, size_t length) {
  std::unique_lock lock(mutex_);
  if (phase_ != Phase::head) return length;
  if (buffered_.size() >= kMaxBuffered) {
    paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  buffered_.append(data, length);
  if (auto reply = std::move(read_reply_)) answer_read(std::move(reply), lock);
  return length;
}

}  // namespace lumeno::facilities
