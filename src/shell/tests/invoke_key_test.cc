/*
 * Checks how bytes become key text, how a fresh key is made and how two keys are compared.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/invoke_key.h"

namespace lumeno::shell {
namespace {

TEST(InvokeKey, Z85EncodesKnownVectors) {
  const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  const std::uint8_t zeros[4] = {};
  EXPECT_EQ(z85_encode(zeros), "00000");
  const std::uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The largest four-byte group, 4294967295, has the base 85 digits 82, 23, 54, 12 and 0, which
  // the Z85 alphabet writes as "%nSc0".
  EXPECT_EQ(z85_encode(ones), "%nSc0");
}

TEST(InvokeKey, IsTwentyCharactersSafeInAScriptStringAndFreshEachRun) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    auto key = make_invoke_key();
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(key->size(), 20u);
    EXPECT_EQ(key->find_first_of("\"'\\`\n"), std::string::npos);
    seen.insert(*key);
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(InvokeKey, ComparesWholeKeys) {
  EXPECT_TRUE(same_key("abcdefghij0123456789", "abcdefghij0123456789"));
  EXPECT_FALSE(same_key("abcdefghij0123456789", "abcdefghij012345678"));
  EXPECT_FALSE(same_key("abcdefghij0123456789", "abcdefghij012345678X"));
  // Two empty keys do not match, so a key that was never set admits no message with an empty one.
  EXPECT_FALSE(same_key("", ""));
}

}  // namespace
}  // namespace lumeno::shell
