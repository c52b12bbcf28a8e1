/*
 * Pins down how versions are ordered and which ones count as an update. Text goes through v into a
 * parsed version, then to compare_versions for a result of -1, 0 or 1, or to offers_update with
 * the running version first and the offered one second.
 */
#include "facilities/updater_version.h"

#include <gtest/gtest.h>

namespace lumeno::facilities {
namespace {

// A failed parse is recorded and yields a default version, so the remaining cases still run.
config::SemanticVersion v(std::string_view text) {
  auto parsed = config::parse_semantic_version(text);
  EXPECT_TRUE(parsed.ok()) << text;
  return parsed.ok() ? *parsed : config::SemanticVersion{};
}

TEST(UpdaterVersion, OrdersByPrecedence) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Numeric parts compare as numbers, so 9 comes before 10. The 20-digit identifier exceeds what
  // 64 bits hold, so it must be ordered without overflowing. Build text after + does not count.
  const Case cases[] = {
      {"1.0.0", "1.0.0", 0},
      {"1.0.0", "1.0.1", -1},
      {"1.0.9", "1.0.10", -1},
      {"1.9.0", "1.10.0", -1},
      {"2.0.0", "1.99.99", 1},
      {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-1", "1.0.0-a", -1},
      {"1.0.0-99999999999999999999", "1.0.0-100000000000000000000", -1},
      {"1.0.0+build.1", "1.0.0+build.2", 0},
      {"1.0.1+old", "1.0.0+new", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_versions(v(c.a), v(c.b)), c.expected) << c.a << " vs " << c.b;
    // Swapping the arguments must negate the result, which also covers the reverse of each row.
    EXPECT_EQ(compare_versions(v(c.b), v(c.a)), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(UpdaterVersion, OffersOnlyNewer) {
  struct Case {
    const char* offered;
    bool expected;
  };
  const Case cases[] = {
      {"1.0.1", true},       {"1.1.0", true},           {"1.0.0", false},
      {"0.9.0", false},      {"1.0.0-rc.1", false},     {"1.0.0+rebuild", false},
  };
  for (const auto& c : cases) EXPECT_EQ(offers_update(v("1.0.0"), v(c.offered)), c.expected) << c.offered;
}

}  // namespace
}  // namespace lumeno::facilities
