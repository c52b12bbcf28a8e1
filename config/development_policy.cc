// Compiled into the development flavour only: a production executable carries neither the
// development address nor the policy loosened for it.
#include "config/security_policy.h"

namespace lumeno::config {

std::string development_address() { return "http://localhost:1420/"; }

ContentPolicy development_policy(std::string_view service_origin) {
  const std::string command_channel(kCommandChannelScheme);
  ContentPolicy policy = production_policy(service_origin);
  for (PolicyDirective& d : policy) {
    if (d.name == "script-src" || d.name == "style-src") {
      d.sources = {"'self'", "'unsafe-inline'", "http://localhost:1420"};
    } else if (d.name == "font-src") {
      d.sources = {"'self'", "http://localhost:1420"};
    } else if (d.name == "connect-src") {
      d.sources = {"'self'",
                   command_channel,
                   "ws://localhost:1421",
                   "http://localhost:1420",
                   "http://localhost:3022",
                   "http://localhost:3077",
                   std::string(service_origin)};
    }
  }
  admit_media_from(policy, service_origin);
  return policy;
}

}  // namespace lumeno::config
