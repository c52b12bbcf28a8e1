#include "facilities/updater_fetch.h"

#include <glib.h>

#include <charconv>

#include "facilities/updater_signature.h"
#include "shell/main_loop.h"

namespace lumeno::facilities {
namespace {

constexpr int kStatusOk = 200;

std::optional<std::uint64_t> content_length_of(const nlohmann::json& headers) {
  for (const auto& pair : headers) {
    if (pair.size() != 2 || pair[0] != "content-length" || !pair[1].is_string()) continue;
    const auto& text = pair[1].get_ref<const std::string&>();
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc{} && end == text.data() + text.size()) return value;
  }
  return std::nullopt;
}

// One fetch in flight. Every step runs on the main loop: the transfer's answers arrive on the
// HTTP worker and are carried over by the reply channels below.
class FetchJob : public std::enable_shared_from_this<FetchJob> {
 public:
  FetchJob(FetchRequest request, FetchDone done) : request_(std::move(request)), done_(std::move(done)) {}
  ~FetchJob() {
    if (timer_ != 0) g_source_remove(timer_);
  }
  FetchJob(const FetchJob&) = delete;
  FetchJob& operator=(const FetchJob&) = delete;

  void start(std::shared_ptr<Transfer> transfer) {
    transfer_ = std::move(transfer);
    if (request_.timeout_ms > 0) {
      timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(request_.timeout_ms), &FetchJob::timed_out,
                                  new std::weak_ptr<FetchJob>(weak_from_this()),
                                  [](gpointer p) { delete static_cast<std::weak_ptr<FetchJob>*>(p); });
    }
    transfer_->send(channel(&FetchJob::head_arrived));
  }

 private:
  using Step = void (FetchJob::*)(Result<nlohmann::json>);

  // Carries one answer of the transfer back to the main loop and into `step`.
  class Channel final : public shell::ReplyChannel {
   public:
    Channel(std::shared_ptr<FetchJob> job, Step step) : job_(std::move(job)), step_(step) {}
    void resolve(nlohmann::json value) override { carry(std::move(value)); }
    void reject(std::string code) override { carry(fail(std::move(code))); }

   private:
    void carry(Result<nlohmann::json> answer) {
      shell::dispatch([job = std::move(job_), step = step_, answer = std::move(answer)]() mutable {
        ((*job).*step)(std::move(answer));
      });
    }
    std::shared_ptr<FetchJob> job_;
    Step step_;
  };

  shell::Reply channel(Step step) { return std::make_shared<Channel>(shared_from_this(), step); }

  static gboolean timed_out(gpointer data) {
    if (auto job = static_cast<std::weak_ptr<FetchJob>*>(data)->lock()) {
      job->timer_ = 0;
      job->finish(fail("timeout"));
    }
    return G_SOURCE_REMOVE;
  }

  // A step may arrive after the fetch has finished (an answer already on its way when the time
  // ran out); it finds nothing left to do.
  void head_arrived(Result<nlohmann::json> head) {
    if (!done_) return;
    if (!head) return finish(head.error());
    if ((*head)["status"] != kStatusOk) return finish(fail("bad_status", (*head)["status"].dump()));
    body_.content_length = content_length_of((*head)["headers"]);
    if (body_.content_length && *body_.content_length > request_.max_bytes) return finish(fail("too_large"));
    transfer_->read_body(channel(&FetchJob::piece_arrived));
  }

  void piece_arrived(Result<nlohmann::json> piece) {
    if (!done_) return;
    if (!piece) return finish(piece.error());
    // The last piece of a reply that has ended comes with its end.
    if (piece->contains("data")) {
      auto bytes = decode_base64((*piece)["data"].get<std::string>());
      if (!bytes) return finish(fail("network", "body piece"));
      if (body_.bytes.size() + bytes->size() > request_.max_bytes) return finish(fail("too_large"));
      body_.bytes += *bytes;
    }
    if ((*piece)["done"] == true) return finish(std::move(body_));
    transfer_->read_body(channel(&FetchJob::piece_arrived));
  }

  // The first outcome wins; a transfer still running is cancelled, and its late answers
  // (rejected "cancelled") find the job already finished.
  void finish(Result<FetchedBody> outcome) {
    if (!done_) return;
    auto done = std::exchange(done_, nullptr);
    if (timer_ != 0) {
      g_source_remove(timer_);
      timer_ = 0;
    }
    if (!outcome) transfer_->cancel();
    done(std::move(outcome));
  }

  FetchRequest request_;
  FetchDone done_;
  std::shared_ptr<Transfer> transfer_;
  FetchedBody body_;
  guint timer_ = 0;
};

}  // namespace

void fetch_whole(FetchRequest request, std::shared_ptr<TransferDriver> driver, shell::ResourceTable& resources,
                 FetchDone done) {
  HttpRequestSpec spec{"GET", std::move(request.url), request.headers, std::nullopt, 0};
  auto transfer = Transfer::create(std::move(spec), resources, driver);
  if (!transfer) {
    shell::dispatch([done = std::move(done), error = transfer.error()] { done(error); });
    return;
  }
  auto job = std::make_shared<FetchJob>(std::move(request), std::move(done));
  job->start(std::move(*transfer));
}

}  // namespace lumeno::facilities
