#include "config/security_policy.h"

namespace lumeno::config {
namespace {

std::string s(std::string_view v) { return std::string(v); }

}  // namespace

ContentPolicy production_policy(std::string_view service_origin) {
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", s(kAssetChannelScheme), s(kAssetChannelHost), "data:"}},
      {"media-src", {"https:"}},
      {"font-src", {"'self'"}},
      {"connect-src", {"'self'", s(kCommandChannelScheme), s(kCommandChannelHost), s(service_origin)}},
      {"object-src", {"'none'"}},
      {"frame-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'none'"}},
  };
}

ContentPolicy development_policy(std::string_view service_origin) {
  ContentPolicy policy = production_policy(service_origin);
  for (PolicyDirective& d : policy) {
    if (d.name == "script-src" || d.name == "style-src") {
      d.sources = {"'self'", "'unsafe-inline'", "http://localhost:1420"};
    } else if (d.name == "font-src") {
      d.sources = {"'self'", "http://localhost:1420"};
    } else if (d.name == "connect-src") {
      d.sources = {"'self'",
                   s(kCommandChannelScheme),
                   s(kCommandChannelHost),
                   "ws://localhost:1421",
                   "http://localhost:1420",
                   "http://localhost:3022",
                   "http://localhost:3077",
                   s(service_origin)};
    }
  }
  return policy;
}

std::string render_policy(const ContentPolicy& policy) {
  std::string out;
  for (const PolicyDirective& d : policy) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const std::string& source : d.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

ContentPolicy with_script_sources(ContentPolicy policy, std::span<const std::string_view> sources) {
  for (PolicyDirective& d : policy) {
    if (d.name != "script-src") continue;
    for (std::string_view source : sources) d.sources.emplace_back(source);
  }
  return policy;
}

}  // namespace lumeno::config
