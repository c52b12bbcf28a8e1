#include "shell/speculative_connections.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace lumeno::shell {
namespace {

/// WebKit's names for the speculative loads: preconnecting to a clicked link's host and to
/// preconnect hints (also those of an early-hints reply), resolving dns-prefetch hints, and
/// fetching prefetch hints.
constexpr std::array<std::string_view, 4> kSpeculativeFeatures = {"LinkPreconnect", "LinkPreconnectEarlyHints",
                                                                  "LinkDNSPrefetch", "LinkPrefetch"};

struct FeatureListUnref {
  void operator()(WebKitFeatureList* list) const { webkit_feature_list_unref(list); }
};

}  // namespace

void refuse_speculative_connections(WebKitSettings* settings) {
  std::unique_ptr<WebKitFeatureList, FeatureListUnref> features(webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    const std::string_view name = webkit_feature_get_identifier(feature);
    // A WebKit without one of these features makes no such load to turn off.
    if (std::ranges::find(kSpeculativeFeatures, name) != kSpeculativeFeatures.end()) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
}

}  // namespace lumeno::shell
