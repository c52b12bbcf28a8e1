/*
 * Builds the content security policy as a list of directives and turns it into header text.
 * production_policy is the base; the other functions add sources to a policy, and render_policy
 * comes last, since after it there is only a string.
 */
#include "config/security_policy.h"

namespace lumeno::config {
namespace {

// A string_view does not convert to std::string by itself, so the lists below need this explicit
// copy.
std::string s(std::string_view v) { return std::string(v); }

}  // namespace

// Other functions find directives by comparing these names, and a renamed one would be skipped
// without an error.
ContentPolicy production_policy(std::string_view service_origin) {
  return {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", s(kAssetChannelScheme), "data:"}},
      {"media-src", {"https:"}},
      {"font-src", {"'self'"}},
      {"connect-src", {"'self'", s(kCommandChannelScheme), s(service_origin)}},
      {"object-src", {"'none'"}},
      {"frame-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"form-action", {"'none'"}},
  };
}

void admit_media_from(ContentPolicy& policy, std::string_view origin) {
  for (PolicyDirective& d : policy) {
    if (d.name == "media-src") d.sources.emplace_back(origin);
  }
}

ContentPolicy served_policy(std::string_view service_origin, bool development) {
  ContentPolicy policy = production_policy(service_origin);
  if (development) admit_media_from(policy, service_origin);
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

// The policy is taken by value, so the caller's own stays as it was. The new sources follow the
// existing ones, after 'self' in the production policy.
ContentPolicy with_script_sources(ContentPolicy policy, std::span<const std::string_view> sources) {
  for (PolicyDirective& d : policy) {
    if (d.name != "script-src") continue;
    for (std::string_view source : sources) d.sources.emplace_back(source);
  }
  return policy;
}

}  // namespace lumeno::config
