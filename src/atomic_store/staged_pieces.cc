#include "atomic_store/staged_pieces.h"

#include <utility>

namespace lumeno::atomic_store {

Result<std::uint64_t> StagedPieces::stage(const std::string& name, std::string text) {
  std::lock_guard lock(mutex_);
  File& file = files_[name];
  if (text.size() > max_bytes_ - file.bytes) {
    files_.erase(name);
    return fail("store_io", "staged pieces over the limit");
  }
  const std::uint64_t id = next_id_++;
  file.bytes += text.size();
  file.pieces.emplace(id, std::make_shared<const std::string>(std::move(text)));
  return id;
}

Result<std::vector<Piece>> StagedPieces::take(const std::string& name, const std::vector<std::uint64_t>& ids) {
  std::lock_guard lock(mutex_);
  File& held = files_[name];
  File kept;
  std::vector<Piece> chosen;
  chosen.reserve(ids.size());
  for (std::uint64_t id : ids) {
    auto piece = held.pieces.find(id);
    if (piece == held.pieces.end()) {
      files_.erase(name);
      return fail("store_piece_unknown");
    }
    chosen.push_back(piece->second);
    if (kept.pieces.emplace(id, piece->second).second) kept.bytes += piece->second->size();
  }
  held = std::move(kept);
  if (held.pieces.empty()) files_.erase(name);
  return chosen;
}

std::size_t StagedPieces::held_bytes(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  return found == files_.end() ? 0 : found->second.bytes;
}

}  // namespace lumeno::atomic_store
