/*
 * Reads and writes one library file in a claimed data folder on the real file system, and pins
 * what callers may rely on: private mode, exact bytes, old contents kept when a write fails, and
 * links or special files in the folder refused on reading. Reads come whole or in parts; a read in
 * parts starts at index 0 without a stamp, and the stamp it returns ties later parts to that same
 * version. The fixture claims its folder on first use, so a test can build the folder tree
 * beforehand. The last tests read while the write lock is held and while another thread writes.
 */
#include "atomic_store/library_store.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "atomic_store/atomic_write.h"
#include "platform/data_folder.h"
#include "shell/call.h"
#include "test_support/temp_dir.h"

namespace lumeno::atomic_store {
namespace {

namespace fs = std::filesystem;
using test_support::mode_of;
using test_support::slurp;
using test_support::spit;
using test_support::TempDir;

constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";

class LibraryStore : public ::testing::Test {
 protected:
  // A known mask makes the mode check repeatable: with 022, a file created without an explicit
  // private mode would be readable by others.
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override { ::umask(old_mask_); }

  fs::path store_path() const { return root_.path() / "data" / "com.lumeno.desktop"; }

  /// The store folder, claimed on first use.
  const platform::DataFolder& folder() {
    if (!folder_) folder_ = claimed(store_path());
    return *folder_;
  }

  static std::shared_ptr<const platform::DataFolder> claimed(const fs::path& dir) {
    Result<std::shared_ptr<const platform::DataFolder>> folder = platform::DataFolder::claim(dir);
    // The streamed error is evaluated only when the check fails, so error() is not asked of a
    // successful result. EXPECT is used because ASSERT returns no value and so cannot stand in a
    // function that must return one.
    EXPECT_TRUE(folder.ok()) << folder.error().code << " " << folder.error().detail;
    return folder.ok() ? *folder : nullptr;
  }

  // Declared before folder_, so the claim is released before the temporary directory is destroyed.
  TempDir root_;
  std::shared_ptr<const platform::DataFolder> folder_;
  mode_t old_mask_ = 0;
};

TEST_F(LibraryStore, WritesAPrivateFile) {
  ASSERT_TRUE(write_library_file(folder(), kName, "{\"v\":1}").ok());
  EXPECT_EQ(mode_of(store_path() / kName), 0600u);
  EXPECT_EQ(slurp(store_path() / kName), "{\"v\":1}");
}

TEST_F(LibraryStore, ReadsAbsenceAsNothingAndEmptyAsEmptyText) {
  // Absence is a success holding an empty optional, which keeps it apart from both a failure and
  // an empty file.
  Result<std::optional<std::string>> no_file = read_library_file(folder(), kName);
  ASSERT_TRUE(no_file.ok());
  EXPECT_FALSE(no_file->has_value());

  ASSERT_TRUE(write_library_file(folder(), kName, "").ok());
  Result<std::optional<std::string>> empty = read_library_file(folder(), kName);
  ASSERT_TRUE(empty.ok());
  ASSERT_TRUE(empty->has_value());
  EXPECT_EQ(**empty, "");
}

TEST_F(LibraryStore, ReadsBackExactBytes) {
  // Without the explicit length the string would stop at the embedded NUL, and the bytes after it
  // would go untested.
  const std::string text = std::string("{\"t\":\"caf\xC3\xA9 \xE2\x80\x94 \0 end\"}", 24);
  ASSERT_TRUE(write_library_file(folder(), kName, text).ok());
  Result<std::optional<std::string>> read = read_library_file(folder(), kName);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(**read, text);
}

// A whole read of a large library holds the file once, not the slack of a text grown by
// doubling while it was read: the page's copy and the reply's come on top of it.
TEST_F(LibraryStore, AWholeReadHoldsTheFileOnce) {
  const std::string text(5 * 1024 * 1024 + 17, 'x');
  ASSERT_TRUE(write_library_file(folder(), kName, text).ok());
  Result<std::optional<std::string>> read = read_library_file(folder(), kName);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(**read, text);
  // The bound is about 5.3 MiB for a text of just over 5 MiB. A buffer doubled from 1 MiB would
  // end at 8 MiB and fail.
  EXPECT_LT((*read)->capacity(), text.size() + text.size() / 16);
}

TEST_F(LibraryStore, RefusesTextThatIsNotUtf8) {
  fs::create_directories(store_path());
  // Planted directly, so the read is what meets the bad bytes. In UTF-8, E9 opens a three-byte
  // character, but a quote follows it.
  spit(store_path() / kName, "{\"t\":\"caf\xE9\"}");
  Result<std::optional<std::string>> read = read_library_file(folder(), kName);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().code, "store_io");
}

/// Every part of the file, asked for last to first: parts may come in any order.
Result<std::vector<LibraryFilePart>> read_all_parts(const platform::DataFolder& dir, std::size_t part_bytes) {
  Result<std::optional<LibraryFilePart>> first = read_library_file_part(dir, kName, 0, part_bytes, std::nullopt);
  if (!first) return first.error();
  if (!first->has_value()) return fail("absent");
  std::vector<LibraryFilePart> parts((*first)->count);
  // Part 0 is already held, so the loop stops at 1. An empty file still counts as one part, so
  // count - 1 does not wrap below zero.
  for (std::uint64_t index = (*first)->count - 1; index > 0; --index) {
    Result<std::optional<LibraryFilePart>> part = read_library_file_part(dir, kName, index, part_bytes, (*first)->stamp);
    if (!part) return part.error();
    parts[index] = std::move(**part);
  }
  // Moved last, because the loop above still needs the first part's stamp.
  parts[0] = std::move(**first);
  return parts;
}

TEST_F(LibraryStore, PartsAreWholeCharactersThatJoinToTheFile) {
  // Characters of one to four bytes placed so that each byte of each one falls on a cut.
  const std::string characters[] = {"\xC3\xA9", "\xE2\x80\x94", "\xF0\x9F\x8C\x8A", "a"};
  constexpr std::size_t kPartBytes = 8;
  for (const std::string& character : characters) {
    // Each shift moves the characters one byte against the cuts. With the three-byte dash and
    // shift 7, the first one takes bytes 7 to 9, so the cut at 8 falls inside it.
    for (std::size_t shift = 0; shift < kPartBytes; ++shift) {
      std::string text = std::string(shift, 'x');
      // The backslash and quote would appear as extra bytes in the joined text if parts came back
      // JSON-escaped.
      for (int i = 0; i < 6; ++i) text += character + "\\\"";
      ASSERT_TRUE(write_library_file(folder(), kName, text).ok());
      Result<std::vector<LibraryFilePart>> parts = read_all_parts(folder(), kPartBytes);
      ASSERT_TRUE(parts.ok()) << parts.error().code;
      // The count comes from the byte size alone, rounded up, wherever the characters fall: 37
      // bytes in parts of 8 give (37 + 7) / 8 = 5.
      EXPECT_EQ(parts->size(), (text.size() + kPartBytes - 1) / kPartBytes);
      std::string joined;
      for (const LibraryFilePart& part : *parts) {
        // A character has at most four bytes, so keeping one whole adds at most three to a part.
        EXPECT_LE(part.text.size(), kPartBytes + 3);
        EXPECT_EQ(part.size, text.size());
        joined += part.text;
      }
      EXPECT_EQ(joined, text) << "shift " << shift;
    }
  }
}

TEST_F(LibraryStore, PartsOfAnEmptyOrMissingFile) {
  Result<std::optional<LibraryFilePart>> missing = read_library_file_part(folder(), kName, 0, 8, std::nullopt);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(write_library_file(folder(), kName, "").ok());
  Result<std::optional<LibraryFilePart>> empty = read_library_file_part(folder(), kName, 0, 8, std::nullopt);
  ASSERT_TRUE(empty.ok());
  ASSERT_TRUE(empty->has_value());
  EXPECT_EQ((*empty)->text, "");
  // One empty part rather than none, so a caller that asks for part 0 first needs no special case.
  EXPECT_EQ((*empty)->count, 1u);
  EXPECT_EQ((*empty)->size, 0u);
}

TEST_F(LibraryStore, APartOfAnotherVersionIsRefused) {
  struct Row {
    const char* label;
    std::function<void()> change;
  };
  const std::string text = "{\"a\":\"0123456789\"}";
  // The first row writes identical text, so comparing size or contents would not notice the
  // replacement. The in-place text has 10 bytes, which still gives a part 1 of 8-byte parts, so
  // that refusal cannot come from the index being out of range.
  const Row rows[] = {
      {"replaced by a write", [&] { ASSERT_TRUE(write_library_file(folder(), kName, text).ok()); }},
      {"replaced by a longer text", [&] { ASSERT_TRUE(write_library_file(folder(), kName, text + " ").ok()); }},
      {"changed in place", [&] { spit(store_path() / kName, "{\"a\":\"01\"}"); }},
      {"removed", [&] { fs::remove(store_path() / kName); }},
  };
  for (const auto& row : rows) {
    // Writing afresh undoes the row before, and the first part must be read before the change so
    // that its stamp belongs to the old version.
    ASSERT_TRUE(write_library_file(folder(), kName, text).ok());
    Result<std::optional<LibraryFilePart>> first = read_library_file_part(folder(), kName, 0, 8, std::nullopt);
    ASSERT_TRUE(first.ok() && first->has_value()) << row.label;
    row.change();
    Result<std::optional<LibraryFilePart>> second = read_library_file_part(folder(), kName, 1, 8, (*first)->stamp);
    ASSERT_FALSE(second.ok()) << row.label;
    EXPECT_EQ(second.error().code, "store_changed") << row.label;
  }
}

TEST_F(LibraryStore, PartsRefuseTextThatIsNotUtf8AndPartsPastTheLast) {
  fs::create_directories(store_path());
  struct Row {
    const char* label;
    std::string text;
  };
  // With parts of 4 bytes: a byte that is no character, a character cut short by the end of the
  // file, a surrogate whose encoding straddles the first cut, and more continuation bytes at a
  // cut than any character has.
  const Row rows[] = {
      {"stray byte", "abcdef\xE9gh"},
      {"cut short at the end", "abcdef\xE2\x80"},
      {"surrogate across a cut", "abc\xED\xA0\x80xyz"},
      {"four continuation bytes at a cut", "abc\xF0\x9F\x8C\x8A\x8Axyz"},
  };
  for (const auto& row : rows) {
    spit(store_path() / kName, row.text);
    // read_all_parts stops at the first failing part, so the rows fix the error code but not which
    // part reports it. In the surrogate row the cut at byte 4 separates ED from A0 80, so neither
    // side shows the whole bad sequence by itself.
    Result<std::vector<LibraryFilePart>> parts = read_all_parts(folder(), 4);
    ASSERT_FALSE(parts.ok()) << row.label;
    EXPECT_EQ(parts.error().code, "store_io") << row.label;
  }
  spit(store_path() / kName, "abcdef");
  Result<std::optional<LibraryFilePart>> first = read_library_file_part(folder(), kName, 0, 4, std::nullopt);
  ASSERT_TRUE(first.ok() && first->has_value());
  // Six bytes in parts of 4 make parts 0 and 1, so 2 is the first index past the end. The file is
  // unchanged and the stamp still matches, which leaves the index as the only reason to refuse.
  Result<std::optional<LibraryFilePart>> past = read_library_file_part(folder(), kName, 2, 4, (*first)->stamp);
  ASSERT_FALSE(past.ok());
  EXPECT_EQ(past.error().code, shell::kInvalidArgument);
}

// Something else planted in the data folder: the read refuses it rather than following it, and
// a write replaces the name without writing through it.
TEST_F(LibraryStore, FollowsNoLinkInsideTheFolderAndOpensOnlyARegularFile) {
  spit(root_.path() / "elsewhere.json", "{\"secret\":1}");
  struct Row {
    const char* label;
    std::function<void()> plant;
  };
  // The dangling link must be an error and not pass for a missing file. The FIFO has no writer, so
  // a read that opened it in the ordinary blocking way would hang the test.
  const Row rows[] = {
      {"the file is a link", [&] { fs::create_symlink(root_.path() / "elsewhere.json", store_path() / kName); }},
      {"the file is a dangling link", [&] { fs::create_symlink(root_.path() / "gone.json", store_path() / kName); }},
      {"the file is a FIFO", [&] { ASSERT_EQ(::mkfifo((store_path() / kName).c_str(), 0600), 0); }},
      {"the file is a directory", [&] { fs::create_directory(store_path() / kName); }},
  };
  for (const auto& row : rows) {
    // remove_all deletes a planted link itself and not what it points to, so elsewhere.json
    // survives from row to row.
    fs::remove_all(store_path());
    // The claim comes before planting because the folder was just removed and must exist again to
    // receive the planted entry.
    std::shared_ptr<const platform::DataFolder> folder = claimed(store_path());
    row.plant();
    Result<std::optional<std::string>> read = read_library_file(*folder, kName);
    ASSERT_FALSE(read.ok()) << row.label;
    EXPECT_EQ(read.error().code, "store_io") << row.label;
    // Reading by parts is a separate entry point, so it must refuse the same entries in its own
    // right.
    Result<std::optional<LibraryFilePart>> part = read_library_file_part(*folder, kName, 0, 8, std::nullopt);
    ASSERT_FALSE(part.ok()) << row.label;
    EXPECT_EQ(part.error().code, "store_io") << row.label;
  }
  EXPECT_EQ(slurp(root_.path() / "elsewhere.json"), "{\"secret\":1}");
  fs::remove_all(store_path());
  std::shared_ptr<const platform::DataFolder> folder = claimed(store_path());
  fs::create_symlink(root_.path() / "elsewhere.json", store_path() / kName);
  ASSERT_TRUE(write_library_file(*folder, kName, "{}").ok());
  // The name now holds a regular file: the link was replaced, and the check below shows its target
  // was left alone.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(store_path() / kName)));
  EXPECT_EQ(slurp(root_.path() / "elsewhere.json"), "{\"secret\":1}");
}

// The writer moved the data folder, or a folder above it, to another disk and left a link:
// the library is read and written there, through the link.
TEST_F(LibraryStore, AFolderReachedThroughALinkIsReadAndWritten) {
  const fs::path moved = root_.path() / "other-disk";
  const fs::path real = moved / "com.lumeno.desktop";
  struct Row {
    const char* label;
    fs::path link;
    fs::path target;
    fs::path reached;  // the data folder as the application names it
  };
  // Both rows end at the same real folder. In the first, the last path component is the link; in
  // the second, the link is its parent and the last component is an ordinary directory behind it.
  const Row rows[] = {
      {"the data folder is a link", store_path(), real, store_path()},
      {"a folder above it is a link", root_.path() / "linked-data", moved, root_.path() / "linked-data" / "com.lumeno.desktop"},
  };
  for (const auto& row : rows) {
    // Both trees are cleared for each row, so neither the earlier link nor the earlier version of
    // the file carries over.
    fs::remove_all(root_.path() / "data");
    fs::remove_all(moved);
    fs::create_directories(real);
    fs::create_directories(row.link.parent_path());
    fs::create_directory_symlink(row.target, row.link);
    spit(real / kName, "{\"v\":1}");
    std::shared_ptr<const platform::DataFolder> folder = claimed(row.reached);
    ASSERT_NE(folder, nullptr) << row.label;
    Result<std::optional<std::string>> read = read_library_file(*folder, kName);
    ASSERT_TRUE(read.ok()) << row.label << ": " << read.error().detail;
    // value_or turns a missing file into a plain mismatch instead of a dereference of an empty
    // optional.
    EXPECT_EQ(read->value_or(""), "{\"v\":1}") << row.label;
    ASSERT_TRUE(write_library_file(*folder, kName, "{\"v\":2}").ok()) << row.label;
    // Read by the real path, so a write that put a new folder in place of the link would be
    // caught.
    EXPECT_EQ(slurp(real / kName), "{\"v\":2}") << row.label;
    EXPECT_EQ(**read_library_file(*folder, kName), "{\"v\":2}") << row.label;
  }
}

TEST_F(LibraryStore, FailedWriteKeepsThePreviousVersionAndTheNextOneCleansUp) {
  ASSERT_TRUE(write_library_file(folder(), kName, "version one").ok());
  // A directory at the temporary path blocks the write before the target is touched.
  fs::create_directory(store_path() / temp_name_for(kName));
  Result<void> failed = write_library_file(folder(), kName, "version two");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().code, "store_io");
  EXPECT_EQ(**read_library_file(folder(), kName), "version one");

  fs::remove(store_path() / temp_name_for(kName));
  ASSERT_TRUE(write_library_file(folder(), kName, "version three").ok());
  EXPECT_EQ(**read_library_file(folder(), kName), "version three");
  EXPECT_FALSE(fs::exists(store_path() / temp_name_for(kName)));
}

TEST_F(LibraryStore, ReadsDoNotWaitForTheWriteLock) {
  ASSERT_TRUE(write_library_file(folder(), kName, "settled").ok());
  // Read from another thread while this one holds the lock: a read that took it would hang here.
  std::lock_guard held(STORE_WRITE_LOCK);
  std::string seen;
  std::thread reader([&] { seen = **read_library_file(folder(), kName); });
  // The lock is still held here, so join returns only if the read finished without it. Joining
  // also makes seen ready to compare.
  reader.join();
  EXPECT_EQ(seen, "settled");
}

TEST_F(LibraryStore, ConcurrentReadsSeeOneWholeVersion) {
  // Two versions of different lengths, each large enough to take many write calls; a read
  // that mixed them, or caught a truncated file, would match neither.
  const std::string a(300 * 1024, 'a');
  const std::string b(200 * 1024, 'b');
  ASSERT_TRUE(write_library_file(folder(), kName, a).ok());
  constexpr int kWrites = 40;
  constexpr int kReads = 400;
  std::thread writer([&] {
    // The first write is b, so the file starts to change at once from the a already in place, and
    // the versions then alternate.
    for (int i = 0; i < kWrites; ++i) ASSERT_TRUE(write_library_file(folder(), kName, i % 2 ? a : b).ok());
  });
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      for (int i = 0; i < kReads; ++i) {
        Result<std::optional<std::string>> read = read_library_file(folder(), kName);
        ASSERT_TRUE(read.ok());
        ASSERT_TRUE(read->has_value());
        // Each read is compared whole with both texts, since either version is a correct answer at
        // this moment. A failed ASSERT here ends only this reader's lambda, and the other threads
        // run on.
        const std::string& text = **read;
        ASSERT_TRUE(text == a || text == b) << "read of " << text.size() << " bytes matched no version";
      }
    });
  }
  writer.join();
  // The threads use a and b by reference, so they must all be joined before the test returns.
  for (auto& t : readers) t.join();
}

}  // namespace
}  // namespace lumeno::atomic_store
