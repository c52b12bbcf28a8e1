/*
 * Keeps staged texts per file name under ids that rise by one and are not reused, with running
 * totals of bytes and pieces across the names. Staging adds to a name, and taking cuts it down to
 * what one write uses. Each public call holds the mutex throughout; the private drop helpers rely
 * on their caller for it. A change to a file's pieces must move the totals too, since staging
 * tests its limits against them.
 */
#include "atomic_store/staged_pieces.h"

#include <utility>

namespace lumeno::atomic_store {

void StagedPieces::drop(std::map<std::string, File>::iterator file) {
  bytes_ -= file->second.bytes;
  pieces_ -= file->second.pieces.size();
  files_.erase(file);
}

void StagedPieces::drop_all_but(const std::string& name) {
  for (auto file = files_.begin(); file != files_.end();) {
    auto next = std::next(file);
    if (file->first != name) drop(file);
    file = next;
  }
}

Result<std::uint64_t> StagedPieces::stage(const std::string& name, std::string text) {
  std::lock_guard lock(mutex_);
  // bytes_ stays at or below max_bytes, so the subtraction cannot wrap. With a limit of 10 and 7
  // held, a text of 3 fits and one of 4 does not.
  const auto fits = [&] { return pieces_ < limits_.max_pieces && text.size() <= limits_.max_bytes - bytes_; };
  if (!fits()) drop_all_but(name);
  if (!fits()) {
    if (auto file = files_.find(name); file != files_.end()) drop(file);
    return fail("store_too_large", "staged pieces over the limit");
  }
  const std::uint64_t id = next_id_++;
  File& file = files_[name];
  file.bytes += text.size();
  bytes_ += text.size();
  ++pieces_;
  file.pieces.emplace(id, std::make_shared<const std::string>(std::move(text)));
  return id;
}

Result<std::vector<Piece>> StagedPieces::take(const std::string& name, const std::vector<std::uint64_t>& ids) {
  std::lock_guard lock(mutex_);
  // An unknown name gets an empty entry, so refuse has one to drop.
  auto held = files_.try_emplace(name).first;
  const auto refuse = [&](std::string code, std::string why) {
    drop(held);
    return fail(std::move(code), std::move(why));
  };
  if (ids.size() > limits_.max_write_pieces) return refuse("store_too_large", "write names too many pieces");
  File kept;
  std::vector<Piece> chosen;
  chosen.reserve(ids.size());
  std::size_t assembled = 0;
  for (std::uint64_t id : ids) {
    auto piece = held->second.pieces.find(id);
    if (piece == held->second.pieces.end()) return refuse("store_piece_unknown", "piece not held");
    // Sharing the text keeps it alive for the write even if this store drops it meanwhile.
    chosen.push_back(piece->second);
    assembled += piece->second->size();
    // A repeated id counts each time in assembled but once in kept: ids 1, 1, 2 of 5, 5 and 3
    // bytes give 13 and 8.
    if (kept.pieces.emplace(id, piece->second).second) kept.bytes += piece->second->size();
  }
  // Each piece is at most max_bytes and there are at most max_write_pieces of them, so the sum
  // cannot wrap; the bounds are checked once every piece is known to be held.
  const std::size_t repeat_bound = kept.bytes * limits_.max_write_repeat + limits_.write_slack_bytes;
  if (assembled > limits_.max_write_bytes || assembled > repeat_bound) {
    return refuse("store_too_large", "write assembles more than the limit");
  }
  bytes_ -= held->second.bytes - kept.bytes;
  pieces_ -= held->second.pieces.size() - kept.pieces.size();
  held->second = std::move(kept);
  if (held->second.pieces.empty()) files_.erase(held);
  return chosen;
}

std::size_t StagedPieces::held_bytes(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto found = files_.find(name);
  return found == files_.end() ? 0 : found->second.bytes;
}

}  // namespace lumeno::atomic_store
