#pragma once
// Build-time half of the asset index: places every path in its own slot.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/result.h"

namespace lumeno::config {

struct AssetIndex {
  std::vector<std::uint32_t> displacements;
  /// slot_of[i] is the slot of paths[i]; the slots are a permutation of 0..n-1.
  std::vector<std::size_t> slot_of;
};

/// Hash and displace: the largest buckets first, each gets the first displacement that puts
/// all its paths into free slots. Fails with "index_failed" when none is found (or the paths
/// repeat).
Result<AssetIndex> build_asset_index(const std::vector<std::string>& paths);

}  // namespace lumeno::config
