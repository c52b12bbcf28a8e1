#include "shell/event_hub.h"

namespace lumeno::shell {

void EventHub::listen(std::string_view event) {
  auto it = counts_.find(event);
  if (it == counts_.end()) it = counts_.emplace(std::string(event), 0).first;
  ++it->second;
}

void EventHub::unlisten(std::string_view event) {
  auto it = counts_.find(event);
  if (it == counts_.end()) return;
  if (--it->second <= 0) counts_.erase(it);
}

bool EventHub::has_listener(std::string_view event) const { return counts_.contains(event); }

bool valid_event_name(std::string_view event) {
  if (event.empty()) return false;
  for (char c : event) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
              c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string event_delivery_script(std::string_view event, const nlohmann::json& payload) {
  // ASCII-only JSON: both values become plain JavaScript literals whatever they contain. Bytes
  // that are not UTF-8 are replaced rather than thrown over: a payload comes from outside.
  constexpr auto kReplace = nlohmann::json::error_handler_t::replace;
  const std::string name = nlohmann::json(std::string(event)).dump(-1, ' ', true, kReplace);
  return "window.__LUMENO_EVENTS__ && window.__LUMENO_EVENTS__(" + name + ", " + payload.dump(-1, ' ', true, kReplace) +
         ");";
}

}  // namespace lumeno::shell
