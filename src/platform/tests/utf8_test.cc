#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lumeno::platform {
namespace {

struct Utf8Case {
  const char* label;
  std::string bytes;
  bool valid;
};

TEST(Utf8, AcceptsWellFormedAndRefusesMalformedSequences) {
  const Utf8Case cases[] = {
      // accepted
      {"empty", "", true},
      {"ascii with spaces", "  token  ", true},
      {"embedded NUL", std::string("a\0b", 3), true},
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE2\x80\x94", true},
      {"four-byte emoji", "\xF0\x9F\x93\x9C", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      // refused
      {"lone continuation", "\x80", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"truncated at end", "abc\xE2\x80", false},
      {"bad third byte", "\xE2\x80\x41", false},
      {"latin-1 byte", "caf\xE9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.label;
}

}  // namespace
}  // namespace lumeno::platform
