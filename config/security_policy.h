#pragma once
// The content security policy of the interface document, as directives so the shell can add
// the script hashes to script-src before rendering the header.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::config {

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};
using ContentPolicy = std::vector<PolicyDirective>;

/// The shell's local-file channel and command channel, by their own schemes only. Their
/// plain-http host forms are left out: on Linux "*.localhost" reaches any web server listening
/// on port 80 of this machine, and nothing here uses them.
inline constexpr std::string_view kAssetChannelScheme = "asset:";
inline constexpr std::string_view kCommandChannelScheme = "ipc:";

/// The eleven directives of a production build, with the desk service origin in connect-src.
ContentPolicy production_policy(std::string_view service_origin);
/// Development flavour only: the address a development build may load the interface from,
/// and the same directives as loosened for it.
std::string development_address();
ContentPolicy development_policy(std::string_view service_origin);

/// Adds `origin` to media-src.
void admit_media_from(ContentPolicy& policy, std::string_view origin);

/// The policy served with the embedded document: the production directives, and in a
/// development build media-src also admits the service origin, whose stand-in hands out its
/// recordings over plain http.
ContentPolicy served_policy(std::string_view service_origin, bool development);

/// Directives joined by "; ", each its name and sources separated by single spaces.
std::string render_policy(const ContentPolicy& policy);

/// A copy of `policy` with `sources` appended to script-src.
ContentPolicy with_script_sources(ContentPolicy policy, std::span<const std::string_view> sources);

}  // namespace lumeno::config
