#include "platform/data_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "test_support/temp_dir.h"

namespace lumeno::platform {
namespace {

namespace fs = std::filesystem;
using test_support::mode_of;
using test_support::slurp;
using test_support::spit;
using test_support::TempDir;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override { ::umask(old_mask_); }

  fs::path folder() const { return root_.path() / "data" / "com.lumeno.desktop"; }
  fs::path lock_file() const { return folder() / std::string(kLockFileName); }

  TempDir root_;
  mode_t old_mask_ = 0;
};

TEST_F(DataFolderTest, AClaimMakesAPrivateFolderAndKeepsAnExistingOneAsFound) {
  auto claimed = DataFolder::claim(folder());
  ASSERT_TRUE(claimed.ok()) << claimed.error().detail;
  EXPECT_EQ(mode_of(folder()), 0700u);
  EXPECT_EQ(mode_of(folder().parent_path()), 0700u);
  EXPECT_EQ(mode_of(lock_file()), 0600u);
  EXPECT_EQ((*claimed)->path(), fs::canonical(folder()));

  const fs::path shared = root_.path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms(0750));
  ASSERT_TRUE(DataFolder::claim(shared).ok());
  EXPECT_EQ(mode_of(shared), 0750u);
}

// Two sessions of the application on one folder: only the first holds it until it lets go.
TEST_F(DataFolderTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  auto first = DataFolder::claim(folder());
  ASSERT_TRUE(first.ok());
  auto second = DataFolder::claim(folder());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().code, "store_locked");

  // The same folder reached through a link is the same folder.
  fs::create_directory_symlink(folder(), root_.path() / "moved");
  auto through_link = DataFolder::claim(root_.path() / "moved");
  ASSERT_FALSE(through_link.ok());
  EXPECT_EQ(through_link.error().code, "store_locked");

  first->reset();
  auto after = DataFolder::claim(folder());
  ASSERT_TRUE(after.ok()) << after.error().code;
}

TEST_F(DataFolderTest, LinksOnTheWayToTheFolderAreResolvedOnce) {
  const fs::path real = root_.path() / "other-disk" / "com.lumeno.desktop";
  struct Row {
    const char* label;
    fs::path link;
    fs::path target;
    fs::path named;
  };
  const Row rows[] = {
      {"the folder is a link", folder(), real, folder()},
      {"a folder above it is a link", root_.path() / "linked", real.parent_path(), root_.path() / "linked" / "com.lumeno.desktop"},
  };
  for (const auto& row : rows) {
    fs::remove_all(root_.path() / "data");
    fs::remove_all(root_.path() / "linked");
    fs::remove_all(real.parent_path());
    fs::create_directories(real);
    fs::create_directories(row.link.parent_path());
    fs::create_directory_symlink(row.target, row.link);
    auto claimed = DataFolder::claim(row.named);
    ASSERT_TRUE(claimed.ok()) << row.label << ": " << claimed.error().detail;
    EXPECT_EQ((*claimed)->path(), fs::canonical(real)) << row.label;
    EXPECT_TRUE(fs::is_regular_file(real / std::string(kLockFileName))) << row.label;
  }
}

TEST_F(DataFolderTest, AnUnusableFolderOrLockFileIsRefused) {
  spit(root_.path() / "elsewhere", "not yours");
  struct Row {
    const char* label;
    std::function<void()> plant;
    fs::path named;
  };
  const Row rows[] = {
      {"the folder is a file", [&] { spit(folder(), "x"); }, folder()},
      {"a folder above it is a file", [&] { spit(folder(), "x"); }, folder() / "inner"},
      {"the lock file is a link",
       [&] {
         fs::create_directories(folder());
         fs::create_symlink(root_.path() / "elsewhere", lock_file());
       },
       folder()},
      {"the lock file is a FIFO",
       [&] {
         fs::create_directories(folder());
         ASSERT_EQ(::mkfifo(lock_file().c_str(), 0600), 0);
       },
       folder()},
  };
  for (const auto& row : rows) {
    fs::remove_all(root_.path() / "data");
    fs::create_directories(folder().parent_path());
    row.plant();
    auto claimed = DataFolder::claim(row.named);
    ASSERT_FALSE(claimed.ok()) << row.label;
    EXPECT_EQ(claimed.error().code, "store_io") << row.label;
  }
  EXPECT_EQ(slurp(root_.path() / "elsewhere"), "not yours");
}

}  // namespace
}  // namespace lumeno::platform
