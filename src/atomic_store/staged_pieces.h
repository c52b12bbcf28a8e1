#pragma once
// Texts the page hands over ahead of a library write, so that a write names the parts of the
// file the host already holds instead of carrying the whole file across the bridge again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/result.h"

namespace lumeno::atomic_store {

/// One staged text, shared between the store and the writes that use it.
using Piece = std::shared_ptr<const std::string>;

/// The staged texts of every library file, by file name, under ids the store hands out. A
/// file's pieces are those its newest write used plus those staged since; any other piece is
/// dropped when a write is taken, so the store holds about one copy of each file it writes.
/// Callable from any thread.
class StagedPieces {
 public:
  /// Bytes the pieces of one file may hold together. A library is a writer's words, far below
  /// this; only a page that stages without ever writing could reach it.
  static constexpr std::size_t kMaxBytesPerFile = std::size_t{1} << 30;

  explicit StagedPieces(std::size_t max_bytes_per_file = kMaxBytesPerFile) : max_bytes_(max_bytes_per_file) {}

  /// Holds `text` for file `name` and gives its id, which no other piece of this store ever
  /// gets. Past the byte limit every piece of the file is dropped and "store_io" returned: the
  /// page's next write then finds its pieces unknown and stages the file again from nothing.
  Result<std::uint64_t> stage(const std::string& name, std::string text);

  /// The pieces `ids` name, in their order (an id may appear more than once). From then on the
  /// file holds exactly these pieces. When one of them is not held (the page staged it before a
  /// restart, or under another name), fails with "store_piece_unknown" and drops every piece of
  /// the file, because the page answers that by staging the whole file again.
  Result<std::vector<Piece>> take(const std::string& name, const std::vector<std::uint64_t>& ids);

  /// Bytes held for file `name`.
  std::size_t held_bytes(const std::string& name) const;

 private:
  struct File {
    std::map<std::uint64_t, Piece> pieces;
    std::size_t bytes = 0;
  };

  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::uint64_t next_id_ = 1;
  std::size_t max_bytes_;
};

}  // namespace lumeno::atomic_store
