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

/// The shell's local-file channel and command channel, each in its two forms. Neither is opened
/// by this shell; the policy still names them so it reads the same on every platform.
inline constexpr std::string_view kAssetChannelScheme = "asset:";
inline constexpr std::string_view kAssetChannelHost = "http://asset.localhost";
inline constexpr std::string_view kCommandChannelScheme = "ipc:";
inline constexpr std::string_view kCommandChannelHost = "http://ipc.localhost";

/// The eleven directives of a production build, with the desk service origin in connect-src.
ContentPolicy production_policy(std::string_view service_origin);
/// The same directives as loosened for the development address.
ContentPolicy development_policy(std::string_view service_origin);

/// Directives joined by "; ", each its name and sources separated by single spaces.
std::string render_policy(const ContentPolicy& policy);

/// A copy of `policy` with `sources` appended to script-src.
ContentPolicy with_script_sources(ContentPolicy policy, std::span<const std::string_view> sources);

}  // namespace lumeno::config
