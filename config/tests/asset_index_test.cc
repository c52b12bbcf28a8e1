/*
 * Runs the builder and the lookup hash against each other, since the index is useful only if both
 * reach the same slot. Lists of several sizes are tried, then one with a repeat.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/asset_index.h"
#include "config/asset_index_builder.h"

namespace lumeno::config {
namespace {

std::vector<std::string> paths_like_a_build(std::size_t n) {
  std::vector<std::string> paths = {"/index.html"};
  // The index goes into each name, so no path repeats: i = 1 gives "/assets/chunk-7919.js" and i =
  // 3 "/fonts/Face-3.woff2".
  for (std::size_t i = 1; i < n; ++i) {
    paths.push_back(i % 3 == 0 ? "/fonts/Face-" + std::to_string(i) + ".woff2"
                               : "/assets/chunk-" + std::to_string(i * 7919) + ".js");
  }
  return paths;
}

TEST(AssetIndex, PlacesEveryPathInItsOwnSlotWhereTheLookupFindsIt) {
  for (std::size_t n : {1u, 2u, 15u, 64u, 500u}) {
    SCOPED_TRACE(n);
    const std::vector<std::string> paths = paths_like_a_build(n);
    auto index = build_asset_index(paths);
    ASSERT_TRUE(index.ok());
    std::set<std::size_t> slots(index->slot_of.begin(), index->slot_of.end());
    EXPECT_EQ(slots.size(), n);
    // Together with n distinct slots, a largest slot below n proves that no slot is left empty.
    EXPECT_LT(*slots.rbegin(), n);
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(asset_slot(index->displacements, n, paths[i]), index->slot_of[i]);
  }
}

TEST(AssetIndex, RefusesRepeatedPaths) {
  // Equal paths hash alike under every displacement, so they can never be separated.
  auto index = build_asset_index({"/index.html", "/a.js", "/index.html"});
  ASSERT_FALSE(index.ok());
  EXPECT_EQ(index.error().code, "index_failed");
}

}  // namespace
}  // namespace lumeno::config
