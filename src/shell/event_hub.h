#pragma once
// Which host events the page listens for. The page registers its first handler of an event
// and withdraws after its last, so a count per event tells the host whether anyone listens.

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumeno::shell {

class EventHub {
 public:
  void listen(std::string_view event);
  /// Withdrawing more often than registering leaves the count at zero.
  void unlisten(std::string_view event);
  bool has_listener(std::string_view event) const;
  /// Forgets every listener: a reloaded page starts with none.
  void clear() { counts_.clear(); }

 private:
  std::map<std::string, int, std::less<>> counts_;
};

/// Event names the page may use: letters, digits, '-', '/', ':' and '_', not empty.
bool valid_event_name(std::string_view event);

/// The script that hands one event to the page's delivery hook.
std::string event_delivery_script(std::string_view event, const nlohmann::json& payload);

}  // namespace lumeno::shell
