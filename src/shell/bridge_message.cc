#include "shell/bridge_message.h"

#include "platform/utf8.h"

#include "shell/call.h"
#include "shell/invoke_key.h"

namespace lumeno::shell {

std::string bridge_script(std::string_view invoke_key) {
  const std::string key = nlohmann::json(std::string(invoke_key)).dump(-1, ' ', true);
  const std::string handler = nlohmann::json(std::string(kMessageHandler)).dump();
  const std::string channel = nlohmann::json(std::string(kChannelUri)).dump();
  const std::string threshold = std::to_string(kLongTextUnits);
  // Everything the script uses is taken once, now, before any page script runs: a page script
  // that later replaces window.webkit, fetch or JSON cannot see the key go by, and the binding
  // itself can be neither replaced nor changed. Nothing that carries the key is an object with a
  // prototype: the posted message and the request options have none, and the channel's head is
  // joined from strings, so no getter or toJSON a page plants on Object.prototype is ever asked.
  // The script runs in the top frame only; the policy admits no frames besides.
  // A call with a long, well-formed text argument (a library file) goes over the command
  // channel instead, its text raw after one line of JSON: the script message path would turn
  // megabytes into JSON in the host's script context and back, at many times the cost.
  return R"JS((() => {
  if (window.top !== window) return;
  const port = window.webkit.messageHandlers[)JS" + handler + R"JS(];
  const post = port.postMessage.bind(port);
  const send = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const entries = Object.entries;
  const create = Object.create;
  const freeze = Object.freeze;
  const key = )JS" + key + R"JS(;
  // Built field by field, with no iterator or destructuring a page could have replaced.
  const message = (name, args) => {
    const out = create(null);
    out.key = key;
    out.name = name;
    out.args = args;
    return freeze(out);
  };
  const request = (body) => {
    const out = create(null);
    out.method = "POST";
    out.body = body;
    return freeze(out);
  };
  const longText = (args) => {
    if (typeof args !== "object" || args === null || Array.isArray(args)) return null;
    let found = null;
    for (const [field, value] of entries(args)) {
      if (typeof value === "string" && value.length > )JS" + threshold + R"JS( && value.isWellFormed() &&
          (found === null || value.length > args[found].length)) found = field;
    }
    return found;
  };
  const ipc = Object.freeze({
    invoke(name, args) {
      const all = args === undefined || args === null ? {} : args;
      const field = longText(all);
      if (field === null) return post(message(name, all));
      const { [field]: text, ...rest } = all;
      const head = '{"key":' + stringify(key) + ',"name":' + stringify(name) + ',"args":' + stringify(rest) +
        ',"text":' + stringify(field) + "}";
      return send()JS" + channel + R"JS(, request(head + "\n" + text))
        .then((response) => response.json())
        .then((answer) => (answer.ok ? answer.value : Promise.reject(new Error(answer.code))));
    },
  });
  Object.defineProperty(window, "__LUMENO_IPC__", { value: ipc, writable: false, configurable: false });
})();
)JS";
}

Result<PageMessage> read_page_message(const nlohmann::json& message, std::string_view invoke_key) {
  if (!message.is_object()) return fail(std::string(kInvalidArgument), "message");
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() || !same_key(invoke_key, key->get_ref<const std::string&>())) {
    return fail("not_allowed", "key");
  }
  auto name = message.find("name");
  if (name == message.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return fail(std::string(kInvalidArgument), "name");
  }
  auto args = message.find("args");
  nlohmann::json object = nlohmann::json::object();
  if (args != message.end() && !args->is_null()) {
    if (!args->is_object()) return fail(std::string(kInvalidArgument), "args");
    object = *args;
  }
  return PageMessage{name->get<std::string>(), std::move(object)};
}

Result<PageMessage> read_channel_request(std::string_view body, std::string_view invoke_key) {
  const std::size_t end = body.find('\n');
  if (end == std::string_view::npos) return fail(std::string(kInvalidArgument), "head");
  nlohmann::json head = nlohmann::json::parse(body.substr(0, end), nullptr, false);
  auto page = read_page_message(head, invoke_key);
  if (!page) return page;
  auto field = head.find("text");
  if (field == head.end() || !field->is_string()) return fail(std::string(kInvalidArgument), "text");
  const std::string& name = field->get_ref<const std::string&>();
  if (page->args.contains(name)) return fail(std::string(kInvalidArgument), "text");
  const std::string_view text = body.substr(end + 1);
  if (!platform::is_valid_utf8(text)) {
    return fail(std::string(kInvalidArgument), "text");
  }
  page->args[name] = std::string(text);
  return page;
}

std::string channel_answer(const Result<nlohmann::json>& answer) {
  if (!answer) return nlohmann::json{{"ok", false}, {"code", answer.error().code}}.dump();
  return nlohmann::json{{"ok", true}, {"value", *answer}}.dump();
}

}  // namespace lumeno::shell
