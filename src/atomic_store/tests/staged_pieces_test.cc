/*
 * Drives the in-memory holder of staged pieces directly, with no disk, threads or commands
 * involved. A test stages texts under a file name, gets an id for each, and passes ids to take,
 * which stands for one write: it returns the named pieces in order and decides which ones stay
 * held. The tests observe that state through held_bytes and through later takes, so the order of
 * calls matters. A refused take or stage empties the file it was asked for, which is why several
 * tests stage again before the next check.
 */
#include "atomic_store/staged_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::atomic_store {
namespace {

// Two different files of the same store. Tests use the second to show that ids, drops and bounds
// act per file or across files.
constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";
constexpr const char* kOther = "lumeno-desk-0123abcd-00000000.json";

// Concatenates the pieces as a write would. It dereferences the result without checking it, so
// callers assert ok() first.
std::string joined(const Result<std::vector<Piece>>& pieces) {
  std::string out;
  for (const Piece& piece : *pieces) out += *piece;
  return out;
}

// Stages one text and returns its id. The function returns a value, so it cannot use ASSERT_TRUE;
// a failure is recorded with EXPECT_TRUE and 0 is returned to let the test go on.
std::uint64_t staged(StagedPieces& store, const std::string& name, std::string text) {
  Result<std::uint64_t> id = store.stage(name, std::move(text));
  EXPECT_TRUE(id.ok()) << id.error().code;
  return id.ok() ? *id : 0;
}

// A take keeps the pieces it names and drops those staged earlier that it leaves out. Pieces
// staged after it are kept until the next take decides about them.
TEST(StagedPieces, TakesPiecesInTheOrderAskedAndKeepsOnlyTheNewestWritesAndLaterOnes) {
  StagedPieces store;
  const std::uint64_t open = staged(store, kName, "{");
  const std::uint64_t a = staged(store, kName, "\"a\":1");
  const std::uint64_t comma = staged(store, kName, ",");
  const std::uint64_t b = staged(store, kName, "\"b\":2");
  const std::uint64_t close = staged(store, kName, "}");
  const std::uint64_t unused = staged(store, kName, "never written");

  // The ids are named out of staging order on purpose: b comes before a, so the joined text must
  // follow the request.
  Result<std::vector<Piece>> first = store.take(kName, {open, b, comma, a, close});
  ASSERT_TRUE(first.ok()) << first.error().code;
  EXPECT_EQ(joined(first), "{\"b\":2,\"a\":1}");
  EXPECT_EQ(store.held_bytes(kName), std::string("{\"b\":2,\"a\":1}").size());

  // Staged after that write: kept through the next one that uses it.
  const std::uint64_t a2 = staged(store, kName, "\"a\":3");
  // a2 is named twice but held once. The joined text has 13 bytes, while the held pieces are one
  // brace, five bytes of a2, a comma and the other brace, 8 in all.
  Result<std::vector<Piece>> second = store.take(kName, {open, a2, comma, a2, close});
  ASSERT_TRUE(second.ok()) << second.error().code;
  EXPECT_EQ(joined(second), "{\"a\":3,\"a\":3}");
  EXPECT_EQ(store.held_bytes(kName), std::string("{\"a\":3,}").size());

  // Dropped: staged before a write that did not use it, or used only by an older write.
  for (std::uint64_t gone : {unused, a, b}) {
    EXPECT_EQ(store.take(kName, {open, gone, close}).error().code, "store_piece_unknown") << gone;
  }
}

// A take that names one unknown id fails as a whole and drops what the file held, including valid
// ids named beside it. An id is known only under the name it was staged for.
TEST(StagedPieces, AnUnknownPieceDropsEveryPieceOfThatFileOnly) {
  StagedPieces store;
  const std::uint64_t mine = staged(store, kName, "mine");
  const std::uint64_t theirs = staged(store, kOther, "theirs");
  struct Row {
    const char* label;
    std::string name;
    std::uint64_t id;
  };
  const Row rows[] = {
      {"never handed out", kName, 999999},
      {"staged for another file", kName, theirs},
  };
  for (const Row& row : rows) {
    // Staged afresh for each row, because the failed take of the row before has emptied the file.
    const std::uint64_t held = staged(store, kName, "held");
    EXPECT_EQ(store.take(row.name, {held, row.id}).error().code, "store_piece_unknown") << row.label;
    EXPECT_EQ(store.held_bytes(kName), 0u) << row.label;
    EXPECT_EQ(store.take(row.name, {held}).error().code, "store_piece_unknown") << row.label;
  }
  EXPECT_EQ(store.take(kName, {mine}).error().code, "store_piece_unknown");
  // Neither row may harm the other file, even though the second one names its id.
  Result<std::vector<Piece>> other = store.take(kOther, {theirs});
  ASSERT_TRUE(other.ok());
  EXPECT_EQ(joined(other), "theirs");
}

TEST(StagedPieces, IdsAreNeverHandedOutTwice) {
  StagedPieces store;
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 3; ++i) {
    ids.push_back(staged(store, kName, "x"));
    ids.push_back(staged(store, kOther, "x"));
    // Taking no pieces is a valid write that drops everything the file held. If ids were derived
    // from what is held, the next round would repeat some of them.
    ASSERT_TRUE(store.take(kName, {}).ok());
  }
  // Sorting puts equal ids side by side, so adjacent_find reaching the end proves that the six
  // differ.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

// The bounds cover the pieces of every file together. Bytes row, limit 10: 3 + 3 for kName and 4
// for kOther fill it; another 3 would make 13, so kOther is dropped and 9 remain; 2 more would
// make 11 with nothing else to drop, so the stage is refused. The second row does the same with a
// count of 3 and texts of no bytes.
TEST(StagedPieces, BytesAndPiecesAreBoundedAcrossEveryFileEmptyPiecesToo) {
  struct Row {
    const char* label;
    StagedLimits limits;
    std::vector<std::string> first;   // staged for kName, all taken by one write
    std::vector<std::string> other;   // then staged for kOther
    std::string over;                 // then staged for kName: past the bound beside its pieces
  };
  const Row rows[] = {
      {"bytes", {.max_bytes = 10}, {"123", "456"}, {"1234"}, "12"},
      {"empty pieces", {.max_pieces = 3}, {"", ""}, {""}, ""},
  };
  for (const Row& row : rows) {
    StagedPieces store(row.limits);
    std::vector<std::uint64_t> mine;
    for (const std::string& text : row.first) mine.push_back(staged(store, kName, text));
    // Taking them makes these the pieces of the newest write, and they must outlast the other
    // file's pieces when room is needed.
    ASSERT_TRUE(store.take(kName, mine).ok()) << row.label;
    std::vector<std::uint64_t> theirs;
    for (const std::string& text : row.other) theirs.push_back(staged(store, kOther, text));

    // Full: the other file's pieces go first, as that library's next write stages afresh.
    const std::uint64_t fitted = staged(store, kName, row.first.front());
    EXPECT_EQ(store.take(kOther, theirs).error().code, "store_piece_unknown") << row.label;
    // The new id joins the earlier ones, and the take below proves that making room cost this file
    // none of its own pieces.
    mine.push_back(fitted);
    ASSERT_TRUE(store.take(kName, mine).ok()) << row.label;

    // Full with this file alone: refused, and the file's pieces dropped, so it stages afresh.
    Result<std::uint64_t> refused = store.stage(kName, row.over);
    ASSERT_FALSE(refused.ok()) << row.label;
    EXPECT_EQ(refused.error().code, "store_too_large") << row.label;
    EXPECT_EQ(store.held_bytes(kName), 0u) << row.label;
    EXPECT_EQ(store.take(kName, mine).error().code, "store_piece_unknown") << row.label;
    // The text just refused now fits, because the refusal has freed the file's share.
    EXPECT_TRUE(store.stage(kName, row.over).ok()) << row.label;
  }
}

TEST(StagedPieces, EmptyPiecesCountTowardsTheDefaultBound) {
  StagedPieces store;
  // Empty texts add no bytes, so only the piece count can stop this loop's successor.
  for (std::size_t i = 0; i < StagedLimits{}.max_pieces; ++i) ASSERT_TRUE(store.stage(kName, "").ok()) << i;
  Result<std::uint64_t> refused = store.stage(kName, "");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "store_too_large");
}

TEST(StagedPieces, AWriteMayNotAssembleFarMoreThanItsPieces) {
  // One kibibyte named a million times would be a gigabyte written from a call of a few bytes.
  StagedPieces store;
  const std::uint64_t piece = staged(store, kName, std::string(1024, 'x'));
  // The held piece is 1,024 bytes, but the request adds up to 1,024,000,000. The refusal also
  // drops the piece.
  Result<std::vector<Piece>> amplified = store.take(kName, std::vector<std::uint64_t>(1'000'000, piece));
  ASSERT_FALSE(amplified.ok());
  EXPECT_EQ(amplified.error().code, "store_too_large");
  EXPECT_EQ(store.held_bytes(kName), 0u);

  struct Row {
    const char* label;
    StagedLimits limits;
    std::size_t repeats;
    bool allowed;
  };
  // With one 10-byte piece held, four repeats give 40 bytes, just within 4 × 10, and five give 50.
  // In the slack row, 30 bytes equal 1 × 10 + 20 and still pass. The last two rows exceed the
  // absolute limits: 30 bytes against 29, and 3 names against 2.
  const Row rows[] = {
      {"as often as the repeat bound allows", {.max_write_repeat = 4, .write_slack_bytes = 0}, 4, true},
      {"once more than that", {.max_write_repeat = 4, .write_slack_bytes = 0}, 5, false},
      {"within the slack", {.max_write_repeat = 1, .write_slack_bytes = 20}, 3, true},
      {"more bytes than a write may hold", {.max_write_bytes = 29}, 3, false},
      {"more pieces than a write may name", {.max_write_pieces = 2}, 3, false},
  };
  for (const Row& row : rows) {
    StagedPieces bounded(row.limits);
    const std::uint64_t ten = staged(bounded, kName, "0123456789");
    Result<std::vector<Piece>> taken = bounded.take(kName, std::vector<std::uint64_t>(row.repeats, ten));
    EXPECT_EQ(taken.ok(), row.allowed) << row.label;
    if (!row.allowed) {
      EXPECT_EQ(taken.error().code, "store_too_large") << row.label;
    }
    // An allowed take leaves the piece held once, 10 bytes, however often it was named.
    EXPECT_EQ(bounded.held_bytes(kName), row.allowed ? 10u : 0u) << row.label;
  }
}

}  // namespace
}  // namespace lumeno::atomic_store
