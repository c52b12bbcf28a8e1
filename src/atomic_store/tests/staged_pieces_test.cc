#include "atomic_store/staged_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::atomic_store {
namespace {

constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";
constexpr const char* kOther = "lumeno-desk-0123abcd-00000000.json";

std::string joined(const Result<std::vector<Piece>>& pieces) {
  std::string out;
  for (const Piece& piece : *pieces) out += *piece;
  return out;
}

std::uint64_t staged(StagedPieces& store, const std::string& name, std::string text) {
  Result<std::uint64_t> id = store.stage(name, std::move(text));
  EXPECT_TRUE(id.ok()) << id.error().code;
  return id.ok() ? *id : 0;
}

TEST(StagedPieces, TakesPiecesInTheOrderAskedAndKeepsOnlyTheNewestWritesAndLaterOnes) {
  StagedPieces store;
  const std::uint64_t open = staged(store, kName, "{");
  const std::uint64_t a = staged(store, kName, "\"a\":1");
  const std::uint64_t comma = staged(store, kName, ",");
  const std::uint64_t b = staged(store, kName, "\"b\":2");
  const std::uint64_t close = staged(store, kName, "}");
  const std::uint64_t unused = staged(store, kName, "never written");

  Result<std::vector<Piece>> first = store.take(kName, {open, b, comma, a, close});
  ASSERT_TRUE(first.ok()) << first.error().code;
  EXPECT_EQ(joined(first), "{\"b\":2,\"a\":1}");
  EXPECT_EQ(store.held_bytes(kName), std::string("{\"b\":2,\"a\":1}").size());

  // Staged after that write: kept through the next one that uses it.
  const std::uint64_t a2 = staged(store, kName, "\"a\":3");
  Result<std::vector<Piece>> second = store.take(kName, {open, a2, comma, a2, close});
  ASSERT_TRUE(second.ok()) << second.error().code;
  EXPECT_EQ(joined(second), "{\"a\":3,\"a\":3}");
  EXPECT_EQ(store.held_bytes(kName), std::string("{\"a\":3,}").size());

  // Dropped: staged before a write that did not use it, or used only by an older write.
  for (std::uint64_t gone : {unused, a, b}) {
    EXPECT_EQ(store.take(kName, {open, gone, close}).error().code, "store_piece_unknown") << gone;
  }
}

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
    const std::uint64_t held = staged(store, kName, "held");
    EXPECT_EQ(store.take(row.name, {held, row.id}).error().code, "store_piece_unknown") << row.label;
    EXPECT_EQ(store.held_bytes(kName), 0u) << row.label;
    EXPECT_EQ(store.take(row.name, {held}).error().code, "store_piece_unknown") << row.label;
  }
  EXPECT_EQ(store.take(kName, {mine}).error().code, "store_piece_unknown");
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
    ASSERT_TRUE(store.take(kName, {}).ok());
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST(StagedPieces, StagingPastTheLimitDropsTheFilesPiecesSoTheNextWriteStagesAfresh) {
  StagedPieces store(10);
  const std::uint64_t first = staged(store, kName, "123456");
  const std::uint64_t other = staged(store, kOther, "1234567890");
  EXPECT_EQ(store.stage(kName, "12345").error().code, "store_io");
  EXPECT_EQ(store.held_bytes(kName), 0u);
  EXPECT_EQ(store.take(kName, {first}).error().code, "store_piece_unknown");

  // Within the limit again once dropped; the other file kept its own.
  const std::uint64_t again = staged(store, kName, "1234567890");
  EXPECT_TRUE(store.take(kName, {again}).ok());
  EXPECT_EQ(store.held_bytes(kOther), 10u);
  EXPECT_TRUE(store.take(kOther, {other}).ok());
}

}  // namespace
}  // namespace lumeno::atomic_store
