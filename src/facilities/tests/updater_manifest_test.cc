/*
 * Exercises the path from manifest text to an installable package: parse_manifest turns JSON text
 * into a manifest or an error, and package_for then picks the url and signature for one target.
 * The accepting tests cover per-platform packages and a single top-level one. The refusing test
 * edits a shared valid manifest and expects the same error code for each broken body.
 */
#include "facilities/updater_manifest.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// The valid baseline for this file. The "extra" key has no field of its own, so it shows that
// unknown keys are accepted and survive in raw.
const json kFull = {
    {"version", "1.2.0"},
    {"notes", "Sharper rhymes."},
    {"pub_date", "2026-12-01T10:00:00Z"},
    {"platforms",
     {{"linux-x86_64", {{"url", "https://updates.example/lumeno-1.2.0-x86_64"}, {"signature", "c2ln"}}},
      {"darwin-aarch64", {{"url", "https://updates.example/Lumeno.app.tar.gz"}, {"signature", "c2lnMg=="}}}}},
    {"extra", "kept in raw"},
};

TEST(UpdaterManifest, ReadsAFullManifestAndPicksThePlatform) {
  auto manifest = parse_manifest(kFull.dump());
  ASSERT_TRUE(manifest.ok()) << manifest.error().detail;
  EXPECT_EQ(manifest->version, "1.2.0");
  EXPECT_EQ(manifest->parsed_version.minor, 2u);
  EXPECT_EQ(manifest->notes, "Sharper rhymes.");
  EXPECT_EQ(manifest->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(manifest->raw, kFull);

  // A target that the platforms object does not list fails here, at lookup, with its own code; the
  // manifest itself still parsed.
  auto linux_package = package_for(*manifest, "linux-x86_64");
  ASSERT_TRUE(linux_package.ok());
  EXPECT_EQ(linux_package->url, "https://updates.example/lumeno-1.2.0-x86_64");
  EXPECT_EQ(linux_package->signature, "c2ln");
  auto missing = package_for(*manifest, "linux-aarch64");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, "no_platform");
}

TEST(UpdaterManifest, TopLevelPackageServesEveryTarget) {
  // A null notes value reads as absent, just like the pub_date key that is left out altogether.
  auto manifest = parse_manifest(R"({"version":"2.0.0","url":"https://u.example/p","signature":"c2ln","notes":null})");
  ASSERT_TRUE(manifest.ok());
  EXPECT_FALSE(manifest->notes.has_value());
  EXPECT_FALSE(manifest->pub_date.has_value());
  // No platforms are listed, so the lookup succeeds on whatever machine runs the test.
  auto package = package_for(*manifest, running_target());
  ASSERT_TRUE(package.ok());
  EXPECT_EQ(package->url, "https://u.example/p");
}

TEST(UpdaterManifest, RefusesWholeManifestsThatFailAnyCheck) {
  // Edits a copy, so kFull stays intact and each edited case differs from a valid manifest by a
  // single change.
  auto with = [](const std::function<void(json&)>& edit) {
    json m = kFull;
    edit(m);
    return m.dump();
  };
  struct Case {
    const char* name;
    std::string body;
  };
  // One bad part refuses the whole manifest: the linux-x86_64 edits leave the darwin-aarch64 entry
  // valid, and the lone top-level url sits beside valid platforms, yet both must fail.
  const Case cases[] = {
      {"not json", "{version"},
      {"not an object", "[1,2]"},
      {"no version", with([](json& m) { m.erase("version"); })},
      {"version not text", with([](json& m) { m["version"] = 120; })},
      {"version not semantic", with([](json& m) { m["version"] = "1.2"; })},
      {"version with leading v", with([](json& m) { m["version"] = "v1.2.0"; })},
      {"notes not text", with([](json& m) { m["notes"] = json::array(); })},
      {"pub_date not text", with([](json& m) { m["pub_date"] = 5; })},
      {"platforms not an object", with([](json& m) { m["platforms"] = json::array(); })},
      {"platform without signature", with([](json& m) { m["platforms"]["linux-x86_64"].erase("signature"); })},
      {"platform with empty url", with([](json& m) { m["platforms"]["linux-x86_64"]["url"] = ""; })},
      {"platform url not text", with([](json& m) { m["platforms"]["linux-x86_64"]["url"] = 1; })},
      {"top-level url without signature", with([](json& m) { m["url"] = "https://u.example/p"; })},
      {"no package at all", with([](json& m) { m.erase("platforms"); })},
      {"too long", std::string(kMaxManifestBytes + 1, ' ')},
  };
  for (const auto& c : cases) {
    auto manifest = parse_manifest(c.body);
    ASSERT_FALSE(manifest.ok()) << c.name;
    EXPECT_EQ(manifest.error().code, "manifest_invalid") << c.name;
  }
}

}  // namespace
}  // namespace lumeno::facilities
