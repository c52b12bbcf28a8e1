#pragma once
// How the app scheme answers a request: which table entry serves a URL path, its content type,
// and the security policy an HTML document carries. Pure, so it is tested without a display.

#include <optional>
#include <string>
#include <string_view>

#include "config/asset_table.h"
#include "config/security_policy.h"
#include "shell/result.h"

namespace lumeno::shell {

struct ServedAsset {
  /// The table key that answered.
  std::string key;
  std::string body;
  std::string content_type;
  /// The Content-Security-Policy header; present for documents only.
  std::optional<std::string> policy;
};

/// The entry that serves `path`: the path itself, then with ".html", then with "/index.html",
/// and finally the document "/index.html". Null when none exists.
const config::EmbeddedAsset* resolve_asset(const config::EmbeddedAssetTable& table, std::string_view path);

/// Serves one request path: resolves it, decompresses the entry and, for ".html", attaches the
/// production policy with the table's script hashes and the document's own hashes in script-src.
/// Fails with "asset_not_found" (detail "asset not found: <path>") or "asset_corrupt".
Result<ServedAsset> serve_asset(const config::EmbeddedAssetTable& table, const config::ContentPolicy& production,
                                std::string_view path);

/// The content type for a path, by its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace lumeno::shell
