#include "shell/bridge_message.h"

#include "shell/call.h"
#include "shell/invoke_key.h"

namespace lumeno::shell {

std::string bridge_script(std::string_view invoke_key) {
  const std::string key = nlohmann::json(std::string(invoke_key)).dump(-1, ' ', true);
  const std::string handler = nlohmann::json(std::string(kMessageHandler)).dump();
  // The handler is taken once, now, so a page script that later replaces window.webkit cannot
  // see the key go by; the binding itself can be neither replaced nor changed.
  return "(() => {\n"
         "  if (window.top !== window) return;\n"
         "  const port = window.webkit.messageHandlers[" + handler + "];\n"
         "  const post = port.postMessage.bind(port);\n"
         "  const key = " + key + ";\n"
         "  const ipc = Object.freeze({\n"
         "    invoke(name, args) {\n"
         "      return post({ key, name, args: args === undefined ? {} : args });\n"
         "    },\n"
         "  });\n"
         "  Object.defineProperty(window, \"__LUMENO_IPC__\", { value: ipc, writable: false, configurable: false });\n"
         "})();\n";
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

}  // namespace lumeno::shell
