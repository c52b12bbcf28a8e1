#pragma once
// The reply channel of one page call: carries the answer to the main loop and hands it to
// WebKit there, once. WebKit objects are referenced and released on the main thread only.

#include <atomic>
#include <memory>

#include <jsc/jsc.h>
#include <webkit/webkit.h>

#include "shell/call.h"

namespace lumeno::shell {

class PageReply final : public ReplyChannel {
 public:
  /// Main thread only (it takes references on the WebKit objects).
  PageReply(WebKitScriptMessageReply* reply, JSCContext* js);
  /// A call dropped unanswered would leave the page's promise pending for ever.
  ~PageReply() override;
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  void resolve(nlohmann::json value) override;
  void reject(std::string code) override;

 private:
  struct Target;
  void send(bool ok, std::string text);
  void send_text(std::string text);

  std::atomic<bool> answered_{false};
  std::shared_ptr<Target> target_;
};

}  // namespace lumeno::shell
