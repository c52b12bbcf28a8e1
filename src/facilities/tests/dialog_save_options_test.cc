/*
 * Checks how read_save_options turns the page's JSON into an optional folder, an optional name and
 * a list of filters, without opening a dialog. Accepted requests are compared field by field, and
 * malformed ones must all fail with "invalid_argument".
 */
#include <gtest/gtest.h>

#include "facilities/dialog_save_options.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

TEST(SaveOptions, ReadsTheDefaultNameAndFilters) {
  auto read = read_save_options(
      {{"defaultPath", "elegie-no-5.docx"}, {"filters", {{{"name", "Word document"}, {"extensions", {"docx"}}}}}});
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->folder);
  EXPECT_EQ(read->name, "elegie-no-5.docx");
  ASSERT_EQ(read->filters.size(), 1u);
  EXPECT_EQ(read->filters[0].name, "Word document");
  EXPECT_EQ(read->filters[0].extensions, std::vector<std::string>{"docx"});

  // Both keys may be left out, and a null value is accepted as well.
  auto bare = read_save_options(json::object());
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->name);
  EXPECT_TRUE(bare->filters.empty());
  EXPECT_TRUE(read_save_options({{"defaultPath", nullptr}, {"filters", nullptr}}));
}

TEST(SaveOptions, SplitsAFolderOffAnAbsoluteDefaultPath) {
  struct Case {
    const char* path;
    std::optional<std::string> folder;
    std::optional<std::string> name;
  };
  // The split is at the last slash: "/poem.pdf" keeps "/" as its folder, not an empty string, and
  // "/home/poet/" has nothing after the slash, so it gives a folder and no name.
  const Case cases[] = {
      {"/home/poet/Documents/poem.pdf", "/home/poet/Documents", "poem.pdf"},
      {"/poem.pdf", "/", "poem.pdf"},
      {"/home/poet/", "/home/poet", std::nullopt},
      // A relative folder would depend on the working directory; only the name is kept.
      {"drafts/poem.pdf", std::nullopt, "poem.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto read = read_save_options({{"defaultPath", c.path}});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folder, c.folder);
    EXPECT_EQ(read->name, c.name);
  }
}

TEST(SaveOptions, RefusesMalformedRequests) {
  // Each row breaks one rule: a path that is not a string, is empty or is 2000 characters long;
  // filters that are not a list; a filter with a missing or empty part; an extension that is not
  // plain text such as "pdf".
  const json cases[] = {
      {{"defaultPath", 5}},
      {{"defaultPath", ""}},
      {{"defaultPath", std::string(2000, 'a')}},
      {{"filters", "docx"}},
      {{"filters", {{{"name", "PDF"}}}}},
      {{"filters", {{{"name", ""}, {"extensions", {"pdf"}}}}}},
      {{"filters", {{{"name", "PDF"}, {"extensions", json::array()}}}}},
      {{"filters", {{{"name", "PDF"}, {"extensions", {"*.pdf"}}}}}},
      {{"filters", {{{"name", "PDF"}, {"extensions", {"p/d"}}}}}},
      {{"filters", {{{"name", "PDF"}, {"extensions", {7}}}}}},
  };
  for (const json& args : cases) {
    SCOPED_TRACE(args.dump());
    auto read = read_save_options(args);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, "invalid_argument");
  }
}

}  // namespace
}  // namespace lumeno::facilities
