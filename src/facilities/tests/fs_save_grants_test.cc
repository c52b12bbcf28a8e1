#include <gtest/gtest.h>

#include <string>

#include "facilities/fs_save_grants.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

TEST(SaveGrants, WritesOnlyWhereTheDialogAnswered) {
  SaveGrants grants;
  ASSERT_TRUE(grants.grant("/home/poet/Documents/elegie.docx"));
  ASSERT_TRUE(grants.grant("/home/poet/out//stanzas.pdf"));

  struct Case {
    const char* requested;
    const char* written;  // null: refused "not_allowed"
  };
  const Case cases[] = {
      // The chosen paths, as returned and in the same place spelt loosely.
      {"/home/poet/Documents/elegie.docx", "/home/poet/Documents/elegie.docx"},
      {"/home/poet/out/stanzas.pdf", "/home/poet/out/stanzas.pdf"},
      {"/home/poet/./Documents//elegie.docx", "/home/poet/Documents/elegie.docx"},
      // Anything else.
      {"/home/poet/Documents/other.docx", nullptr},
      {"/home/poet/Documents/elegie.docx.bak", nullptr},
      {"/home/poet/Documents", nullptr},
      {"/home/poet/Documents/", nullptr},
      {"/home/poet/.bashrc", nullptr},
      {"", nullptr},
      // A climb that lands on a granted path is still refused: the grant is for what was chosen.
      {"/home/poet/Documents/../Documents/elegie.docx", nullptr},
      {"/home/poet/Documents/elegie.docx/..", nullptr},
      {"/tmp/../home/poet/out/stanzas.pdf", nullptr},
      // Relative names resolve against whatever the working directory is.
      {"elegie.docx", nullptr},
      {"home/poet/Documents/elegie.docx", nullptr},
      // An alias through another folder name (a link, perhaps) is not the chosen path.
      {"/home/poet/docs-link/elegie.docx", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    auto checked = grants.check(c.requested);
    if (c.written == nullptr) {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().code, "not_allowed");
    } else {
      ASSERT_TRUE(checked);
      EXPECT_EQ(checked->string(), c.written);
    }
  }

  // A path stays granted for the run: exporting to the same place again is allowed.
  EXPECT_TRUE(grants.check("/home/poet/Documents/elegie.docx"));
  EXPECT_TRUE(grants.check("/home/poet/Documents/elegie.docx"));
}

TEST(SaveGrants, RefusesToGrantWhatIsNotAFilePath) {
  SaveGrants grants;
  for (const std::string& chosen : {std::string("relative.pdf"), std::string("/home/poet/"), std::string("/a/../b.pdf"),
                                    std::string("/a/b\0c.pdf", 10), std::string()}) {
    SCOPED_TRACE(chosen);
    EXPECT_FALSE(grants.grant(chosen));
  }
  EXPECT_FALSE(grants.check("/b.pdf"));
  EXPECT_FALSE(grants.check("/a/b"));
}

// A folder reached through a link when the writer chose it (a linked home, say) is where the
// export goes; the write then follows no link, so a later swap cannot redirect it.
TEST(SaveGrants, ResolvesTheChosenFolderWhenGranted) {
  test_support::TempDir temp;
  std::filesystem::create_directories(temp.path() / "real" / "Documents");
  std::filesystem::create_directory_symlink(temp.path() / "real", temp.path() / "home-link");
  SaveGrants grants;
  const std::string chosen = (temp.path() / "home-link" / "Documents" / "elegie.docx").string();
  ASSERT_TRUE(grants.grant(chosen));
  auto checked = grants.check(chosen);
  ASSERT_TRUE(checked);
  EXPECT_EQ(*checked, std::filesystem::canonical(temp.path()) / "real" / "Documents" / "elegie.docx");
}

TEST(SaveGrants, NothingIsWritableBeforeTheDialogAnswers) {
  SaveGrants grants;
  EXPECT_EQ(grants.check("/home/poet/Documents/elegie.docx").error().code, "not_allowed");
}

}  // namespace
}  // namespace lumeno::facilities
