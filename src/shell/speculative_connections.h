#pragma once
// WebKit connects to a link's host before anyone follows the link: a clicked link's host, and
// the hosts a page names in preconnect, dns-prefetch and prefetch hints, are reached ahead of
// the navigation, and so before the navigation policy refuses the link. A link the page may not
// follow must reach no host, so the window's web view makes no such connection.

#include <webkit/webkit.h>

namespace lumeno::shell {

/// Turns off every connection or name lookup `settings` would make ahead of a navigation.
void refuse_speculative_connections(WebKitSettings* settings);

}  // namespace lumeno::shell
