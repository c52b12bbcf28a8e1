/*
 * Checks the file layer of the stores: resolving a name to a path inside the data folder, and
 * reading and writing JSON there. The file tests claim a directory under a temporary one and pass
 * the claimed folder with a relative name to the read and write functions. A missing or damaged
 * file reads as an empty object, while a link or a FIFO in its place is an error. The tests then
 * look at the disk directly to see where the bytes went.
 */
#include "facilities/store_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;
using Folder = std::shared_ptr<const platform::DataFolder>;

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. A failed claim is recorded with its code and comes back as null.
Folder claimed(const fs::path& dir) {
  auto folder = platform::DataFolder::claim(dir);
  EXPECT_TRUE(folder.ok()) << folder.error().code << " " << folder.error().detail;
  return folder.ok() ? *folder : nullptr;
}

TEST(StorePath, ResolvesRelativeNamesInsideTheDirectoryOnly) {
  struct Case {
    const char* name;
    const char* resolved;  // null: refused
  };
  // Names are judged after dots are folded. In sub/../../outside.json the first .. cancels sub and
  // the second climbs out of the folder; sub/.. folds to the folder itself, which is no file.
  const Case cases[] = {
      {"lumeno-prefs.json", "lumeno-prefs.json"},
      {"./sub/x.json", "sub/x.json"},
      {"", nullptr},
      {".", nullptr},
      {"/etc/passwd", nullptr},
      {"../outside.json", nullptr},
      {"sub/../../outside.json", nullptr},
      {"sub/..", nullptr},
  };
  for (const auto& c : cases) {
    auto r = resolve_store_path(c.name);
    if (c.resolved == nullptr) {
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error().code, "invalid_path");
    } else {
      ASSERT_TRUE(r.ok()) << c.name;
      EXPECT_EQ(*r, fs::path(c.resolved));
    }
  }
}

TEST(StoreFile, RoundTripsWithTwoSpaceIndentAndPrivateModes) {
  test_support::TempDir temp;
  // The test creates neither data nor new-dir, so claiming and writing have to.
  Folder folder = claimed(temp.path() / "data");
  const fs::path file = temp.path() / "data" / "new-dir" / "lumeno-prefs.json";
  nlohmann::json object = {{"prefs", {{"theme", "sepia"}, {"sidebarWidth", 240}}}};
  ASSERT_TRUE(write_store_file(*folder, "new-dir/lumeno-prefs.json", store_text(object)).ok());

  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keys are written in sorted order, so sidebarWidth precedes theme although it was given second.
  // There is no newline at the end.
  EXPECT_EQ(text, "{\n  \"prefs\": {\n    \"sidebarWidth\": 240,\n    \"theme\": \"sepia\"\n  }\n}");
  auto back = read_store_file(*folder, "new-dir/lumeno-prefs.json");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, object);

  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. The folder below needs 0700
  // rather than 0600, because a directory without the execute bit cannot be entered.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(StoreFile, MissingOrDamagedFilesReadAsEmpty) {
  test_support::TempDir temp;
  Folder folder = claimed(temp.path());
  // Both kinds of damage count: text that does not parse, such as the object cut off after its
  // key, and valid JSON that is not an object, such as the array and the bare null.
  for (const char* content : {"[1,2]", "{\"prefs\": ", "null", ""}) {
    std::ofstream(temp.path() / "damaged.json") << content;
    auto r = read_store_file(*folder, "damaged.json");
    ASSERT_TRUE(r.ok()) << content;
    EXPECT_EQ(*r, nlohmann::json::object()) << content;
  }
  for (const char* missing : {"missing.json", "missing-dir/store.json"}) {
    auto r = read_store_file(*folder, missing);
    ASSERT_TRUE(r.ok()) << missing;
    EXPECT_EQ(*r, nlohmann::json::object()) << missing;
  }
}

// Something else planted in the data folder: reads refuse it rather than follow it, and writes
// neither enter a linked folder nor write through a linked file.
TEST(StoreFile, FollowsNoLinkInsideTheDataFolder) {
  test_support::TempDir temp;
  // Lies beside the data folder, not in it, so a link to it leads outside.
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string secret = R"({"secret": 1})";
  std::ofstream(elsewhere / "store.json") << secret;
  const fs::path data = temp.path() / "data";
  struct Row {
    const char* label;
    const char* name;
    std::function<void()> plant;
    bool write_refused;  // false: the write replaces the link itself
  };
  // A link or FIFO under the final name is replaced by a write, so the write succeeds and the
  // link's target keeps its content. A linked folder on the way has to be refused, as the new file
  // would land in elsewhere. For reads, a dangling link is an error and not a missing file, and
  // the FIFO must be refused without waiting for a writer.
  const Row rows[] = {
      {"the file is a link", "store.json", [&] { fs::create_symlink(elsewhere / "store.json", data / "store.json"); }, false},
      {"the file is a dangling link", "store.json", [&] { fs::create_symlink(elsewhere / "gone.json", data / "store.json"); }, false},
      {"a folder inside is a link", "sub/store.json", [&] { fs::create_directory_symlink(elsewhere, data / "sub"); }, true},
      {"the file is a FIFO", "store.json", [&] { ASSERT_EQ(::mkfifo((data / "store.json").c_str(), 0600), 0); }, false},
  };
  for (const auto& row : rows) {
    // Clears what the last row planted. remove_all deletes links themselves and not their targets,
    // so the file in elsewhere survives.
    fs::remove_all(data);
    Folder folder = claimed(data);
    // Planting comes after the claim, which makes the data directory anew; before it there is no
    // place to put the link.
    row.plant();
    auto r = read_store_file(*folder, row.name);
    ASSERT_FALSE(r.ok()) << row.label;
    EXPECT_EQ(r.error().code, "store_read_failed") << row.label;
    auto written = write_store_file(*folder, row.name, "{}");
    EXPECT_EQ(written.ok(), !row.write_refused) << row.label;
    EXPECT_EQ(test_support::slurp(elsewhere / "store.json"), secret) << row.label;
  }
}

// The writer moved the data folder to another disk and left a link: the preferences are read
// and written there.
TEST(StoreFile, ADataFolderReachedThroughALinkIsReadAndWritten) {
  test_support::TempDir temp;
  const fs::path moved = temp.path() / "other-disk";
  fs::create_directories(moved);
  // Only the data folder itself is a link here. It may be followed, unlike links at names below
  // it.
  fs::create_directory_symlink(moved, temp.path() / "data");
  std::ofstream(moved / "lumeno-prefs.json") << R"({"prefs": {"theme": "dark"}})";
  Folder folder = claimed(temp.path() / "data");
  auto read = read_store_file(*folder, "lumeno-prefs.json");
  ASSERT_TRUE(read.ok()) << read.error().detail;
  EXPECT_EQ(*read, nlohmann::json::parse(R"({"prefs": {"theme": "dark"}})"));
  ASSERT_TRUE(write_store_file(*folder, "lumeno-prefs.json", R"({"prefs": {"theme": "sepia"}})").ok());
  // Read through the real directory, which shows that the write went through the link and did not
  // put a new folder in its place.
  EXPECT_EQ(test_support::slurp(moved / "lumeno-prefs.json"), R"({"prefs": {"theme": "sepia"}})");
}

TEST(StoreFile, RefusesToWriteIntoAFile) {
  test_support::TempDir temp;
  Folder folder = claimed(temp.path());
  std::ofstream(temp.path() / "plain") << "x";
  // plain is a regular file, so it cannot serve as the folder that would hold store.json.
  auto r = write_store_file(*folder, "plain/store.json", "{}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "store_write_failed");
}

}  // namespace
}  // namespace lumeno::facilities
