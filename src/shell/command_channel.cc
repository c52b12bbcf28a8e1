/*
 * Reads the body of a POST to the channel scheme piece by piece without blocking the main loop,
 * hands it to the handler with a reply channel, and finishes the request with a JSON answer. After
 * receive starts the read, read_next and on_read take turns until the stream ends, passing one
 * heap-held BodyRead between them. Answers may come from any thread: an atomic flag lets the first
 * through, and dispatch carries it to the main loop, where the request is finished.
 */
#include "shell/command_channel.h"

#include <gio/gio.h>

#include <algorithm>

#include "shell/app_scheme.h"
#include "shell/bridge_message.h"
#include "shell/main_loop.h"
#include "shell/router.h"

namespace lumeno::shell {
namespace {

// The first read's room; it doubles as the body turns out longer, so a library file of
// megabytes comes in a few reads straight into its final buffer.
constexpr std::size_t kFirstRoom = 1 << 20;

// While reading, `body.size()` is the room available and `filled` the bytes received so far; the
// two agree only once the end is reached. `handler` is borrowed, the other handles are owned.
struct BodyRead {
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> stream;
  std::string body;
  std::size_t filled = 0;
  ChannelHandler* handler;
};

void read_next(std::unique_ptr<BodyRead> read);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
  GError* raw = nullptr;
  const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw);
  GErrorPtr error(raw);
  if (error || got < 0) {
    ChannelReply(read->request.get()).reject(std::string(kInvalidArgument));
    return;
  }
  // Zero bytes means the end of the stream, so the unused room is cut off. An empty body also ends
  // here and reaches the handler as an empty string.
  if (got == 0) {
    read->body.resize(read->filled);
    WebKitURISchemeRequest* request = read->request.get();
    (*read->handler)(request, std::move(read->body), std::make_shared<ChannelReply>(request));
    return;
  }
  read->filled += static_cast<std::size_t>(got);
  read_next(std::move(read));
}

void read_next(std::unique_ptr<BodyRead> read) {
  // Room goes from 0 to 1 MiB, then 2, then 4. Growing as soon as it is full keeps `count` above
  // zero; a read of zero bytes would return 0 and pass for the end of the stream.
  if (read->filled == read->body.size()) read->body.resize(std::max(kFirstRoom, read->body.size() * 2));
  GInputStream* stream = read->stream.get();
  char* room = read->body.data() + read->filled;
  const gsize count = read->body.size() - read->filled;
  // release() hands the state to on_read, which owns it again. The other arguments are taken into
  // locals first because release() empties `read` and the order of evaluating arguments is
  // unspecified.
  g_input_stream_read_async(stream, room, count, G_PRIORITY_DEFAULT, nullptr, on_read, read.release());
}

void receive(WebKitURISchemeRequest* request, gpointer data) {
  auto* handler = static_cast<ChannelHandler*>(data);
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0 || !stream) {
    ChannelReply(request).reject(std::string(kNotAllowed));
    return;
  }
  auto read = std::make_unique<BodyRead>();
  read->request.reset(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
  read->stream = std::move(stream);
  read->handler = handler;
  read_next(std::move(read));
}

}  // namespace

ChannelReply::ChannelReply(WebKitURISchemeRequest* request)
    : request_(std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(
          WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)))) {}

ChannelReply::~ChannelReply() {
  if (!answered_.load()) reject(std::string(kInternalError));
  // The last reference to the request is dropped on the main loop, whatever thread releases
  // this channel.
  dispatch([request = std::move(request_)]() mutable { request.reset(); });
}

void ChannelReply::resolve(nlohmann::json value) {
  std::string body;
  try {
    body = channel_answer(std::move(value));
  } catch (const nlohmann::json::exception&) {
    // Text inside the value that is not UTF-8: the call still ends, with a code.
    return reject(std::string(kReplyUnwritable));
  }
  // Claimed only once the text exists: with the flag already set, the reject above would be
  // dropped and the page would get no answer.
  if (answered_.exchange(true)) return;
  finish(std::move(body));
}

void ChannelReply::reject(std::string code) {
  if (answered_.exchange(true)) return;
  finish(channel_answer(fail(std::move(code))));
}

void ChannelReply::finish(std::string body) {
  dispatch([body = std::move(body), request = request_] {
    const gsize size = body.size();
    auto* owned = new std::string(std::move(body));
    // The bytes borrow the string's buffer and delete the string with their last reference. The
    // stream holds one, so the body stays valid after this task returns.
    GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), size,
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_content_type(response.get(), "application/json");
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The document lives on the app scheme, so its reads of this answer are cross-origin.
    const std::string origin = app_document_uri("");
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", origin.substr(0, origin.size() - 1).c_str());
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request->get(), response.get());
  });
}

void register_command_channel(WebKitWebContext* web_context, ChannelHandler* handler) {
  const std::string scheme(kChannelScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), receive, handler, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace lumeno::shell
