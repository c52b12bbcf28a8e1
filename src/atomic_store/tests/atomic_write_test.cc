/*
 * Runs atomic replacement of one file against a real temporary directory, passing the folder as an
 * open descriptor and looking at the results by path. Successful writes must leave the new
 * contents and no temporary file; failed ones must report "store_io" and leave the old target as
 * it was. Most of the failures are set up by planting something at the temporary or target path
 * before the write, so the tests depend on temp_name_for giving the name the writer really uses.
 */
#include "atomic_store/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "atomic_store/unique_fd.h"
#include "test_support/temp_dir.h"

namespace lumeno::atomic_store {
namespace {

namespace fs = std::filesystem;
using test_support::mode_of;
using test_support::slurp;
using test_support::spit;
using test_support::TempDir;

constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";

class AtomicWrite : public ::testing::Test {
 protected:
  // A fixed mask keeps the mode check independent of the caller's environment. Under 022 a file
  // created with 0666 would come out as 0644, so 0600 has to be asked for.
  void SetUp() override { old_mask_ = ::umask(022); }
  void TearDown() override { ::umask(old_mask_); }

  fs::path target() const { return dir_.path() / kName; }
  fs::path temp() const { return dir_.path() / temp_name_for(kName); }
  int folder() const { return folder_.get(); }

  // The descriptor is opened from dir_ in its initializer, so dir_ must stay declared before it.
  TempDir dir_;
  UniqueFd folder_{::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  mode_t old_mask_ = 0;
};

TEST_F(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(write_file_atomically(folder(), kName, "a long first version of the library").ok());
  // Shorter than the first text, so a write over the old bytes without truncation would leave a
  // tail.
  ASSERT_TRUE(write_file_atomically(folder(), kName, "short").ok());
  EXPECT_EQ(slurp(target()), "short");
  EXPECT_FALSE(fs::exists(temp()));
  EXPECT_EQ(temp().filename(), std::string(".") + kName + ".tmp");
}

TEST_F(AtomicWrite, CreatesTheFilePrivate) {
  ASSERT_TRUE(write_file_atomically(folder(), kName, "{}").ok());
  EXPECT_EQ(mode_of(target()), 0600u);
}

TEST_F(AtomicWrite, WritesEmptyContentsAsAnEmptyFile) {
  spit(target(), "old");
  ASSERT_TRUE(write_file_atomically(folder(), kName, "").ok());
  EXPECT_TRUE(fs::exists(target()));
  EXPECT_EQ(fs::file_size(target()), 0u);
}

TEST_F(AtomicWrite, ReusesTheRemnantOfAnInterruptedWrite) {
  spit(target(), "previous");
  // The remnant's 20 bytes outlast the 4 of "next", so stale bytes would show in the result.
  spit(temp(), "half of an older wri");
  ASSERT_TRUE(write_file_atomically(folder(), kName, "next").ok());
  EXPECT_EQ(slurp(target()), "next");
  EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(AtomicWrite, RefusesATemporaryPathItDidNotMake) {
  // A directory in the way: refused, the old file intact; once it is gone the next write works.
  spit(target(), "previous");
  fs::create_directory(temp());
  Result<void> blocked = write_file_atomically(folder(), kName, "next");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().code, "store_io");
  EXPECT_EQ(slurp(target()), "previous");
  EXPECT_TRUE(fs::is_directory(temp())) << "a path the write did not make is left as found";
  // fs::remove throws on a directory with entries, so this also shows that nothing was put inside.
  fs::remove(temp());
  ASSERT_TRUE(write_file_atomically(folder(), kName, "next").ok());
  EXPECT_EQ(slurp(target()), "next");
  EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(AtomicWrite, NeverWritesThroughASymlinkedTemporaryPath) {
  const fs::path elsewhere = dir_.path() / "elsewhere.txt";
  spit(elsewhere, "not yours");
  spit(target(), "previous");
  fs::create_symlink(elsewhere, temp());
  Result<void> refused = write_file_atomically(folder(), kName, "next");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, "store_io");
  EXPECT_EQ(slurp(elsewhere), "not yours");
  EXPECT_EQ(slurp(target()), "previous");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(temp())));
}

TEST_F(AtomicWrite, FailedRenameKeepsTheOldTargetAndRemovesItsTemporaryFile) {
  // A non-empty directory cannot be renamed over, so the write fails after the temp is complete.
  fs::create_directory(target());
  spit(target() / "keep", "x");
  Result<void> failed = write_file_atomically(folder(), kName, "next");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().code, "store_io");
  EXPECT_TRUE(fs::is_directory(target()));
  // symlink_status does not follow links, so even a dangling link left here would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp())));
}

TEST_F(AtomicWrite, AFolderRemovedAfterItWasOpenedFailsWithoutBeingMadeAgain) {
  const fs::path removed = dir_.path() / "removed";
  fs::create_directory(removed);
  UniqueFd opened(::open(removed.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  fs::remove(removed);
  // The descriptor still refers to the directory although its name is gone.
  Result<void> failed = write_file_atomically(opened.get(), kName, "x");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().code, "store_io");
  EXPECT_FALSE(fs::exists(removed));
}

}  // namespace
}  // namespace lumeno::atomic_store
