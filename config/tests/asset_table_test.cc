/*
 * Tests lookup and decompression on a small fixture table, including its script hashes and its
 * document entry. The last test damages an entry in two ways to see that decompression reports an
 * error instead of returning wrong bytes.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <set>
#include <string>

#include "config/asset_table.h"

namespace lumeno::config {
const EmbeddedAssetTable& fixture_asset_table();

namespace {

// Recomputes a script's policy source from its bytes, independently of the stored hash, using
// standard base64 with padding.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The length macro includes the terminating zero, so the buffer can be read as a C string below.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

TEST(AssetTable, EveryEntryIsFoundByItsPathAndDecompressesToItsRecordedSize) {
  const EmbeddedAssetTable& table = fixture_asset_table();
  ASSERT_EQ(table.entries.size(), 6u);
  for (const EmbeddedAsset& entry : table.entries) {
    SCOPED_TRACE(std::string(entry.path));
    // The address must be that of the entry itself; an equal path in another slot would not do.
    EXPECT_EQ(find_asset(table, entry.path), &entry);
    auto body = decompress_asset(entry);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body->size(), entry.size);
  }
}

TEST(AssetTable, KeepsExactBytesIncludingEscapesAndBinary) {
  const EmbeddedAssetTable& table = fixture_asset_table();
  const EmbeddedAsset* css = find_asset(table, "/assets/index-Fx2.css");
  ASSERT_NE(css, nullptr);
  EXPECT_EQ(*decompress_asset(*css), ":root { --paper: #f6f0e1; }\nbody { margin: 0; }\n");
  const EmbeddedAsset* font = find_asset(table, "/fonts/Fixture-Variable.woff2");
  ASSERT_NE(font, nullptr);
  // The length is given because the data holds a zero byte after "wOF2", where a plain C string
  // would end.
  EXPECT_EQ(*decompress_asset(*font), std::string("wOF2\0\1\2\3\377\376\n\\\"?\n7", 16));
}

TEST(AssetTable, LooksUpPathsExactly) {
  const EmbeddedAssetTable& table = fixture_asset_table();
  // An unknown path still hashes to some slot, so these near misses depend on the full comparison
  // in find_asset.
  for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/assets", "/assets/index-Fx1.j",
                           "/assets/index-Fx1.js?x", "//index.html"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(find_asset(table, path), nullptr);
  }
}

TEST(AssetTable, ScriptHashesAreTheDigestsOfTheDecompressedScriptsInStoredOrder) {
  const EmbeddedAssetTable& table = fixture_asset_table();
  std::vector<std::string> expected;
  for (const EmbeddedAsset& entry : table.entries) {
    if (entry.path.ends_with(".js")) expected.push_back(sha256_source(*decompress_asset(entry)));
  }
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(table.script_hashes.size(), expected.size());
  // Compared by position, because the hashes must follow the order of the script entries in the
  // table.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.script_hashes[i], expected[i]);
    // 53 is 8 for the opening quote and "sha256-", 44 for 32 digest bytes in base64, and 1 for the
    // closing quote.
    EXPECT_EQ(table.script_hashes[i].size(), 53u);
  }
}

TEST(AssetTable, DocumentHashesHaveOneEmptyEntryForTheDocument) {
  const auto& hashes = fixture_asset_table().document_hashes;
  ASSERT_EQ(hashes.size(), 1u);
  ASSERT_TRUE(hashes.contains("/index.html"));
  EXPECT_TRUE(hashes.at("/index.html").empty());
}

TEST(AssetTable, ACorruptStreamIsReportedNotServed) {
  const EmbeddedAsset& real = *find_asset(fixture_asset_table(), "/assets/index-Fx2.css");
  // The embedded bytes are const, so the damage is done to a copy. `damaged` only refers to that
  // copy, which has to stay alive through the loop.
  std::vector<unsigned char> bytes(real.compressed.begin(), real.compressed.end());
  bytes.back() ^= 0x5A;
  EmbeddedAsset damaged{real.path, bytes, real.size};
  // The stream is intact here, but the output buffer is one byte too small for it, so the decoder
  // itself fails.
  EmbeddedAsset wrong_size{real.path, real.compressed, real.size - 1};
  for (const EmbeddedAsset* asset : {&damaged, &wrong_size}) {
    auto r = decompress_asset(*asset);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "asset_corrupt");
  }
}

}  // namespace
}  // namespace lumeno::config
