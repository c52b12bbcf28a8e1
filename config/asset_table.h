#pragma once
// The interface's files, compressed into the executable at build time, and the exact-match
// index by which a URL path finds its entry in one probe.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace lumeno::config {

/// One embedded file: its URL path (begins with "/"), one raw Brotli stream, and the size of
/// the decompressed contents.
struct EmbeddedAsset {
  std::string_view path;
  std::span<const unsigned char> compressed;
  std::size_t size = 0;
};

/// The table as the generator emits it. `entries` are in index order: the entry for a path sits
/// at slot asset_slot(displacements, path).
struct EmbeddedAssetTable {
  std::span<const EmbeddedAsset> entries;
  std::span<const std::uint32_t> displacements;
  /// "'sha256-<base64>'" of every decompressed script, in stored order.
  std::span<const std::string_view> script_hashes;
  /// Extra policy sources per document path.
  std::map<std::string, std::vector<std::string>, std::less<>> document_hashes;
};

/// The exact-match lookup; null when the path is not in the table.
const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view path);

/// Decompresses one entry. Fails with "asset_corrupt" when the stream does not decode to
/// exactly the recorded size (a build defect).
Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace lumeno::config
