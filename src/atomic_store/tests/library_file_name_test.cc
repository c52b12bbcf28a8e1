/*
 * Checks the library file name rule against a table of names, where each refused name breaks the
 * accepted shape in its own way, from digit case and count to path parts and an embedded NUL.
 */
#include "atomic_store/library_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeno::atomic_store {
namespace {

TEST(LibraryFileName, AcceptsOnlyPrefixTwoLowerHexGroupsAndExtension) {
  struct Row {
    std::string name;
    bool valid;
  };
  // The NUL row needs its explicit length of 34, the length of a valid name (12 + 8 + 1 + 8 + 5),
  // or the string would end at the NUL. Its literal is split because \0567 would be read as the
  // octal escape \056 followed by 7.
  const Row rows[] = {
      {"lumeno-desk-0123abcd-89ef4567.json", true},
      {"lumeno-desk-00000000-ffffffff.json", true},
      {"lumeno-desk-0123ABCD-89ef4567.json", false},   // upper-case hex
      {"lumeno-desk-0123abcd-89EF4567.json", false},
      {"lumeno-desk-0123abc-89ef4567.json", false},    // 7 digits
      {"lumeno-desk-0123abcde-89ef4567.json", false},  // 9 digits
      {"lumeno-desk-0123abcd-89ef456.json", false},
      {"lumeno-desk-0123abcd-89ef45678.json", false},
      {"lumeno-desk-0123abcd89ef4567.json", false},    // no hyphen
      {"lumeno-desk-0123abcd-89ef4567.txt", false},    // other extension
      {"lumeno-desk-0123abcd-89ef4567.json.tmp", false},
      {"lumeno-desk-0123abcg-89ef4567.json", false},   // not hex
      {"lumeno-desk-0123abcd--9ef4567.json", false},
      {"Lumeno-desk-0123abcd-89ef4567.json", false},
      {"../lumeno-desk-0123abcd-89ef4567.json", false},
      {"lumeno-desk-0123abcd-89ef4567.json/", false},
      {"lumeno-desk-../../../etc/passwd.json", false},
      {std::string("lumeno-desk-0123abcd-89ef\0" "567.json", 34), false},
      {"lumeno-desk-.json", false},
      {"lumeno-desk.json", false},
      {"", false},
  };
  for (const auto& row : rows) EXPECT_EQ(is_valid_library_file_name(row.name), row.valid) << row.name;
}

}  // namespace
}  // namespace lumeno::atomic_store
