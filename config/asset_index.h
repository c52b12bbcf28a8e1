#pragma once
// The perfect-hash scheme shared by the build-time generator and the run-time lookup, so both
// place a path in the same slot: a first hash picks a bucket, the bucket's displacement seeds
// a second hash that picks the slot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lumeno::config {

/// FNV-1a over the bytes, started from a seed mixed into the offset basis.
constexpr std::uint32_t asset_hash(std::uint32_t seed, std::string_view text) {
  std::uint32_t h = 2166136261u ^ (seed * 0x9E3779B1u);
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  // Final avalanche: FNV's low bits alone spread short paths poorly.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return h;
}

/// Slot of `path` in a table of `slots` entries with the given bucket displacements.
constexpr std::size_t asset_slot(std::span<const std::uint32_t> displacements, std::size_t slots,
                                 std::string_view path) {
  if (slots == 0 || displacements.empty()) return 0;
  std::uint32_t bucket = asset_hash(0, path) % displacements.size();
  return asset_hash(displacements[bucket] + 1, path) % slots;
}

}  // namespace lumeno::config
