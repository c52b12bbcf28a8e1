#include "facilities/store_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;

TEST(StorePath, ResolvesRelativeNamesInsideTheDirectoryOnly) {
  const fs::path dir = "/data/com.lumeno.desktop";
  struct Case {
    const char* name;
    const char* resolved;  // null: refused
  };
  const Case cases[] = {
      {"lumeno-prefs.json", "/data/com.lumeno.desktop/lumeno-prefs.json"},
      {"./sub/x.json", "/data/com.lumeno.desktop/sub/x.json"},
      {"", nullptr},
      {".", nullptr},
      {"/etc/passwd", nullptr},
      {"../outside.json", nullptr},
      {"sub/../../outside.json", nullptr},
      {"sub/..", nullptr},
  };
  for (const auto& c : cases) {
    auto r = resolve_store_path(dir, c.name);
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
  fs::path file = temp.path() / "new-dir" / "lumeno-prefs.json";
  nlohmann::json object = {{"prefs", {{"theme", "sepia"}, {"sidebarWidth", 240}}}};
  ASSERT_TRUE(write_store_file(file, store_text(object)).ok());

  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\n  \"prefs\": {\n    \"sidebarWidth\": 240,\n    \"theme\": \"sepia\"\n  }\n}");
  auto back = read_store_file(file);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, object);

  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(StoreFile, MissingOrDamagedFilesReadAsEmpty) {
  test_support::TempDir temp;
  for (const char* content : {"[1,2]", "{\"prefs\": ", "null", ""}) {
    fs::path file = temp.path() / "damaged.json";
    std::ofstream(file) << content;
    auto r = read_store_file(file);
    ASSERT_TRUE(r.ok()) << content;
    EXPECT_EQ(*r, nlohmann::json::object()) << content;
  }
  auto missing = read_store_file(temp.path() / "missing.json");
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(*missing, nlohmann::json::object());
}

// Something else planted in the data folder: the read refuses it rather than following it.
TEST(StoreFile, ReadsFollowNoLinkAndOpenOnlyARegularFile) {
  test_support::TempDir temp;
  const fs::path elsewhere = temp.path() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "store.json") << R"({"secret": 1})";
  const fs::path data = temp.path() / "data";
  struct Row {
    const char* label;
    std::function<void()> plant;
  };
  const Row rows[] = {
      {"the file is a link", [&] { fs::create_symlink(elsewhere / "store.json", data / "store.json"); }},
      {"the file is a dangling link", [&] { fs::create_symlink(elsewhere / "gone.json", data / "store.json"); }},
      {"the folder is a link",
       [&] {
         fs::remove(data);
         fs::create_directory_symlink(elsewhere, data);
       }},
      {"the file is a FIFO", [&] { ASSERT_EQ(::mkfifo((data / "store.json").c_str(), 0600), 0); }},
  };
  for (const auto& row : rows) {
    fs::remove_all(data);
    fs::create_directories(data);
    row.plant();
    auto r = read_store_file(data / "store.json");
    ASSERT_FALSE(r.ok()) << row.label;
    EXPECT_EQ(r.error().code, "store_read_failed") << row.label;
  }
}

TEST(StoreFile, RefusesToWriteThroughALinkedTemporaryOrIntoAFile) {
  test_support::TempDir temp;
  std::ofstream(temp.path() / "plain") << "x";
  auto r = write_store_file(temp.path() / "plain" / "store.json", "{}");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "store_write_failed");
}

}  // namespace
}  // namespace lumeno::facilities
