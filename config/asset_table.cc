#include "config/asset_table.h"

#include <brotli/decode.h>

#include "config/asset_index.h"

namespace lumeno::config {

const EmbeddedAsset* find_asset(const EmbeddedAssetTable& table, std::string_view path) {
  if (table.entries.empty()) return nullptr;
  const EmbeddedAsset& candidate = table.entries[asset_slot(table.displacements, table.entries.size(), path)];
  return candidate.path == path ? &candidate : nullptr;
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  std::size_t decoded = out.size();
  // One spare byte of output room would hide a stream longer than recorded; BrotliDecoderDecompress
  // fails on a too-small buffer, which is exactly the defect we want to see.
  BrotliDecoderResult r = BrotliDecoderDecompress(asset.compressed.size(), asset.compressed.data(), &decoded,
                                                  reinterpret_cast<std::uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return fail("asset_corrupt", std::string(asset.path));
  return out;
}

}  // namespace lumeno::config
