/*
 * Searches for the displacements that let asset_slot send each path to a slot of its own. Paths
 * are grouped by a first hash, then each group tries one seed after another until all its members
 * land on free slots.
 */
#include "config/asset_index_builder.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "config/asset_index.h"

namespace lumeno::config {

Result<AssetIndex> build_asset_index(const std::vector<std::string>& paths) {
  const std::size_t n = paths.size();
  // At least one bucket, so the lookup's displacement table is not empty even without paths.
  const std::size_t bucket_count = std::max<std::size_t>(1, n);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) buckets[asset_hash(0, paths[i]) % bucket_count].push_back(i);
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets are hardest to fit, so they go while most slots are free. The stable sort keeps
  // ties in index order.
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });

  AssetIndex index{std::vector<std::uint32_t>(bucket_count, 0), std::vector<std::size_t>(n, 0)};
  std::vector<bool> taken(n, false);
  // Far beyond what a few hundred paths need; only repeated paths exhaust it.
  constexpr std::uint32_t kMaxTries = 1'000'000;
  for (std::size_t b : order) {
    if (buckets[b].empty()) continue;
    bool placed = false;
    for (std::uint32_t d = 0; d < kMaxTries && !placed; ++d) {
      std::vector<std::size_t> slots;
      for (std::size_t i : buckets[b]) {
        // The seed starts at 1 because seed 0 chose the bucket: with as many buckets as slots, it
        // would send the whole bucket to one slot.
        std::size_t s = asset_hash(d + 1, paths[i]) % n;
        // `taken` is updated only once a whole bucket fits, so clashes inside the bucket are
        // looked for in `slots`.
        if (taken[s] || std::find(slots.begin(), slots.end(), s) != slots.end()) break;
        slots.push_back(s);
      }
      if (slots.size() != buckets[b].size()) continue;
      for (std::size_t k = 0; k < slots.size(); ++k) {
        taken[slots[k]] = true;
        index.slot_of[buckets[b][k]] = slots[k];
      }
      index.displacements[b] = d;
      placed = true;
    }
    if (!placed) return fail("index_failed");
  }
  return index;
}

}  // namespace lumeno::config
