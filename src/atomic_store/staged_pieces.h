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

/// How much the staged pieces may hold and a write may assemble from them.
///
/// The editor bounds a draft, not how many drafts a library keeps. A draft's words are at most
/// 60,000 characters in at most 8,000 lines: as JSON at most about 0.7 MB (three bytes a
/// character, about sixty more a line), cut into about 1,000 pieces (runs of sixteen lines on
/// average and the joints between them). Its record holds them at most four times over (its
/// words, both sides of a conflict, its queued save) beside its plain-text body: at most about
/// 3 MB, naming about 4,000 pieces. A library of a thousand drafts of a few thousand characters
/// each is about 10 MB in about 10,000 pieces. A write holds its own pieces and a whole restage
/// on top, so these bounds still take 170 drafts every one at the story limit and in conflict
/// with a save queued: a hundred times the library of a writer with a thousand poems.
struct StagedLimits {
  /// Bytes staged across every file name.
  std::size_t max_bytes = std::size_t{1} << 30;
  /// Pieces held across every file name, empty ones too: each costs its bookkeeping.
  std::size_t max_pieces = std::size_t{1} << 20;
  /// Pieces one write may name, repeats included.
  std::size_t max_write_pieces = std::size_t{1} << 22;
  /// Bytes one write may assemble.
  std::size_t max_write_bytes = std::size_t{2} << 30;
  /// A write assembles at most this many times the bytes of the distinct pieces it names, plus
  /// `write_slack_bytes`: a library repeats a draft's words at most four times (and a few short
  /// joints many times), while one staged piece named a million times is a large file from a
  /// call that carried almost nothing.
  std::size_t max_write_repeat = 16;
  std::size_t write_slack_bytes = std::size_t{1} << 20;
};

/// The staged texts of every library file, by file name, under ids the store hands out. A
/// file's pieces are those its newest write used plus those staged since; any other piece is
/// dropped when a write is taken, so the store holds about one copy of each file it writes.
/// Callable from any thread.
class StagedPieces {
 public:
  explicit StagedPieces(StagedLimits limits = {}) : limits_(limits) {}

  /// Holds `text` for file `name` and gives its id, which no other piece of this store ever
  /// gets. When the piece would take the store past its bytes or pieces, the pieces of every
  /// other file are dropped first (a library no longer written, whose next write stages
  /// afresh); when it still does not fit, every piece of this file is dropped too and
  /// "store_too_large" returned, so the page's next write stages the file again from nothing.
  Result<std::uint64_t> stage(const std::string& name, std::string text);

  /// The pieces `ids` name, in their order (an id may appear more than once). From then on the
  /// file holds exactly these pieces. When one of them is not held (the page staged it before a
  /// restart, or under another name), fails with "store_piece_unknown"; when the write would name
  /// or assemble more than the limits allow, with "store_too_large". Either drops every piece of
  /// the file, because the page answers by staging the whole file again.
  Result<std::vector<Piece>> take(const std::string& name, const std::vector<std::uint64_t>& ids);

  /// Bytes held for file `name`.
  std::size_t held_bytes(const std::string& name) const;

 private:
  struct File {
    std::map<std::uint64_t, Piece> pieces;
    std::size_t bytes = 0;
  };

  void drop(std::map<std::string, File>::iterator file);
  void drop_all_but(const std::string& name);

  mutable std::mutex mutex_;
  std::map<std::string, File> files_;
  std::size_t bytes_ = 0;
  std::size_t pieces_ = 0;
  std::uint64_t next_id_ = 1;
  StagedLimits limits_;
};

}  // namespace lumeno::atomic_store
