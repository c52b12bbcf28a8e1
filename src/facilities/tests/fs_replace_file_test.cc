#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "facilities/fs_replace_file.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;
using test_support::mode_of;
using test_support::slurp;
using test_support::spit;
using test_support::TempDir;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, CreatesOrReplacesTheWholeFileWithMode0644) {
  TempDir temp;
  const fs::path file = temp.path() / "elegie.docx";
  const std::string bytes("PK\x03\x04\0\xff binary", 15);

  ASSERT_TRUE(replace_file(file, bytes));
  EXPECT_EQ(slurp(file), bytes);
  EXPECT_EQ(mode_of(file), 0644u);

  // A shorter export leaves nothing of the longer one behind.
  ASSERT_TRUE(replace_file(file, "%PDF"));
  EXPECT_EQ(slurp(file), "%PDF");
  EXPECT_EQ(mode_of(file), 0644u);
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"elegie.docx"});

  ASSERT_TRUE(replace_file(file, ""));
  EXPECT_EQ(slurp(file), "");
}

TEST(ReplaceFile, ReplacesALinkAtThePathInsteadOfWritingThroughIt) {
  TempDir temp;
  const fs::path victim = temp.path() / "victim.txt";
  const fs::path file = temp.path() / "poem.pdf";
  spit(victim, "keep me");
  fs::create_symlink(victim, file);

  ASSERT_TRUE(replace_file(file, "%PDF-1.7"));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(slurp(file), "%PDF-1.7");
  EXPECT_EQ(slurp(victim), "keep me");
}

// The folder, or one above it, swapped for a link after the writer chose the path: the write
// refuses to go where the link points.
TEST(ReplaceFile, FollowsNoLinkOnTheWayToTheFolder) {
  TempDir temp;
  const fs::path home = temp.path() / "home";
  const fs::path elsewhere = temp.path() / "elsewhere";
  const fs::path file = home / "Documents" / "poem.pdf";
  fs::create_directories(elsewhere / "Documents");
  struct Row {
    const char* label;
    fs::path swapped;  // replaced by a link
    fs::path target;   // where the link points
  };
  const Row rows[] = {
      {"the folder itself", home / "Documents", elsewhere / "Documents"},
      {"a folder above it", home, elsewhere},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(home);
    fs::create_directories(home / "Documents");
    fs::remove_all(row.swapped);
    fs::create_directory_symlink(row.target, row.swapped);
    auto written = replace_file(file, "%PDF");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "write_failed");
    EXPECT_TRUE(fs::is_empty(elsewhere / "Documents"));
  }
}

// A writer's folder under parents they may only pass through (a shared machine's 0711 home):
// the walk needs no right to list them. Root passes over permission bits, so there the write
// runs in a child that has become another user, who owns only the folder itself.
TEST(ReplaceFile, WritesIntoAFolderUnderParentsItMayOnlyPassThrough) {
  TempDir temp;
  const fs::path home = temp.path() / "home";
  const fs::path folder = home / "writer" / "poems";
  fs::create_directories(folder);
  const bool root = ::geteuid() == 0;
  constexpr uid_t kOtherUser = 65534;
  if (root) {
    ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
  }
  for (const fs::path& parent : {temp.path(), home, home / "writer"}) fs::permissions(parent, fs::perms(0711));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0)) ::_exit(2);
    ::_exit(replace_file(folder / "ode.txt", "words") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  for (const fs::path& parent : {temp.path(), home, home / "writer"}) fs::permissions(parent, fs::perms(0700));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write failed; 2: could not become another user";
  EXPECT_EQ(slurp(folder / "ode.txt"), "words");
}

// Runs `fn` with a tiny file-size limit, so a write fails part-way even for root.
template <class Fn>
void with_file_size_limit(rlim_t bytes, Fn fn) {
  struct rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tight = old;
  tight.rlim_cur = bytes;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  fn();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempDir temp;
  const fs::path file = temp.path() / "elegie.docx";
  spit(file, "the earlier export");

  with_file_size_limit(8, [&] {
    auto written = replace_file(file, std::string(4096, 'x'));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "write_failed");
  });
  EXPECT_EQ(slurp(file), "the earlier export");
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"elegie.docx"});
}

TEST(ReplaceFile, FailsCleanlyWhereNoFileCanGo) {
  TempDir temp;
  fs::create_directory(temp.path() / "a-folder");
  for (const fs::path& file : {temp.path() / "a-folder", temp.path() / "missing" / "poem.pdf"}) {
    SCOPED_TRACE(file);
    auto written = replace_file(file, "%PDF");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, "write_failed");
  }
  EXPECT_TRUE(fs::is_directory(temp.path() / "a-folder"));
  EXPECT_TRUE(fs::is_empty(temp.path() / "a-folder"));
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"a-folder"});
}

}  // namespace
}  // namespace lumeno::facilities
