#include "shell/page_reply.h"

#include "shell/gobject_ptr.h"
#include "shell/main_loop.h"
#include "shell/router.h"

namespace lumeno::shell {

struct PageReply::Target {
  Target(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), js(JSC_CONTEXT(g_object_ref(c))) {}
  ~Target() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  WebKitScriptMessageReply* reply;
  JSCContext* js;
};

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* js) : target_(std::make_shared<Target>(reply, js)) {}

PageReply::~PageReply() {
  if (!answered_.load()) reject(std::string(kInternalError));
  // The last reference to the WebKit objects is dropped on the main loop, whatever thread
  // releases this channel.
  dispatch([target = std::move(target_)]() mutable { target.reset(); });
}

void PageReply::resolve(nlohmann::json value) {
  if (answered_.exchange(true)) return;
  // A text answer (a library file read back) is handed over as a string value, not as JSON that
  // the page's side would have to parse again.
  if (value.is_string()) return send_text(std::move(value.get_ref<std::string&>()));
  send(true, value.dump());
}

void PageReply::reject(std::string code) {
  if (answered_.exchange(true)) return;
  send(false, std::move(code));
}

void PageReply::send(bool ok, std::string text) {
  dispatch([ok, text = std::move(text), target = target_] {
    if (!ok) {
      webkit_script_message_reply_return_error_message(target->reply, text.c_str());
      return;
    }
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(target->js, text.c_str()));
    webkit_script_message_reply_return_value(target->reply, value.get());
  });
}

void PageReply::send_text(std::string text) {
  dispatch([text = std::move(text), target = target_] {
    GBytesPtr bytes(g_bytes_new(text.data(), text.size()));
    GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(target->js, bytes.get()));
    webkit_script_message_reply_return_value(target->reply, value.get());
  });
}

}  // namespace lumeno::shell
