#include "shell/page_reply.h"

#include "platform/utf8.h"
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
  // A text answer (a library file read back) is handed over as a string value, not as JSON that
  // the page's side would have to parse again.
  if (value.is_string()) {
    if (!platform::is_valid_utf8(value.get_ref<const std::string&>())) return reject(std::string(kReplyUnwritable));
    if (answered_.exchange(true)) return;
    return send_text(std::move(value.get_ref<std::string&>()));
  }
  std::string text;
  try {
    text = value.dump();
  } catch (const nlohmann::json::exception&) {
    // Text inside the value that is not UTF-8: the call still ends, with a code.
    return reject(std::string(kReplyUnwritable));
  }
  if (answered_.exchange(true)) return;
  send(true, std::move(text));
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
    if (!value) {
      jsc_context_clear_exception(target->js);
      webkit_script_message_reply_return_error_message(target->reply, std::string(kReplyUnwritable).c_str());
      return;
    }
    webkit_script_message_reply_return_value(target->reply, value.get());
  });
}

void PageReply::send_text(std::string text) {
  dispatch([text = std::move(text), target = target_]() mutable {
    // The bytes take the text over instead of a copy of it: a whole library read back was held
    // once by the reply and once more by the bytes while the page's string was made.
    auto* owned = new std::string(std::move(text));
    GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer held) { delete static_cast<std::string*>(held); }, owned));
    GObjectPtr<JSCValue> value(jsc_value_new_string_from_bytes(target->js, bytes.get()));
    if (!value) {
      webkit_script_message_reply_return_error_message(target->reply, std::string(kReplyUnwritable).c_str());
      return;
    }
    webkit_script_message_reply_return_value(target->reply, value.get());
  });
}

}  // namespace lumeno::shell
