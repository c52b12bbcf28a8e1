#pragma once
// The command channel: calls that carry a long text arrive as POST requests to our own scheme,
// their bodies read by the host as raw bytes, and are answered with a JSON body once.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <webkit/webkit.h>

#include "shell/call.h"
#include "shell/gobject_ptr.h"

namespace lumeno::shell {

/// The reply channel of one command-channel request. Answers from any thread; the request is
/// finished, and released, on the main loop only.
class ChannelReply final : public ReplyChannel {
 public:
  /// Main thread only (it takes a reference on the request).
  explicit ChannelReply(WebKitURISchemeRequest* request);
  /// A request dropped unanswered would leave the page's promise pending for ever.
  ~ChannelReply() override;
  ChannelReply(const ChannelReply&) = delete;
  ChannelReply& operator=(const ChannelReply&) = delete;

  void resolve(nlohmann::json value) override;
  void reject(std::string code) override;

 private:
  void finish(std::string body);

  std::atomic<bool> answered_{false};
  std::shared_ptr<GObjectPtr<WebKitURISchemeRequest>> request_;
};

/// Receives the whole body of one request from the window's web view, with its reply channel.
using ChannelHandler = std::function<void(WebKitURISchemeRequest* request, std::string body,
                                          std::shared_ptr<ChannelReply> reply)>;

/// Registers the command-channel scheme on `web_context`. Only POST requests reach `handler`,
/// after their body has been read without blocking the main loop; others are refused
/// "not_allowed". `handler` must outlive the web context.
void register_command_channel(WebKitWebContext* web_context, ChannelHandler* handler);

}  // namespace lumeno::shell
