/*
 * Checks the assembled context field by field, then the default icon's transparency and the
 * version parser. Expectations that differ between flavours are written in terms of kDevelopment,
 * so the same tests hold in both.
 */
#include <gtest/gtest.h>

#include "config/app_context.h"
#include "config/build_settings.h"

namespace lumeno::config {
// Declared outside the unnamed namespace because it is defined in another source file; inside, it
// would name a different function.
const EmbeddedAssetTable& fixture_asset_table();

namespace {

TEST(AppContext, DescribesTheOneWindowMain) {
  auto c = build_app_context(fixture_asset_table());
  ASSERT_TRUE(c.ok());
  ASSERT_EQ(c->windows.size(), 1u);
  const WindowSettings* w = c->window("main");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title, "Lumeno");
  EXPECT_EQ(w->content, "index.html");
  EXPECT_EQ(std::make_pair(w->width, w->height), std::make_pair(1100, 760));
  EXPECT_EQ(std::make_pair(w->min_width, w->min_height), std::make_pair(720, 520));
  EXPECT_TRUE(w->center);
  EXPECT_EQ(c->window("other"), nullptr);
}

TEST(AppContext, CarriesIdentitySettingsAndThePoliciesOfItsFlavour) {
  auto c = build_app_context(fixture_asset_table());
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->identity.identifier, "com.lumeno.desktop");
  // The size counts bytes: the text has 47 characters, and its dash takes three bytes in UTF-8.
  EXPECT_EQ(c->package.description.size(), 49u);
  EXPECT_EQ(c->package.version.major, 1u);
  EXPECT_EQ(c->deep_link.desktop_schemes, std::vector<std::string>{"lumeno"});
  EXPECT_EQ(c->updater.endpoints, std::vector<std::string>{std::string(kUpdateOrigin) + "/desktop/latest.json"});
  EXPECT_EQ(c->development_address, kDevelopment ? "http://localhost:1420/" : "");
  EXPECT_EQ(c->asset_source_directory, "../dist");
  // Compares addresses, which shows that the context refers to the caller's table and holds no
  // copy.
  EXPECT_EQ(c->assets, &fixture_asset_table());
  EXPECT_EQ(c->security.development_policy.has_value(), kDevelopment);
  EXPECT_NE(render_policy(c->security.production_policy).find(std::string(kServiceOrigin)), std::string::npos);
  EXPECT_EQ(render_policy(c->security.served_policy), render_policy(served_policy(kServiceOrigin, kDevelopment)));
}

TEST(AppContext, DefaultIconIsOpaqueInsideAndTransparentAtTheRoundedCorners) {
  WindowIcon icon = draw_window_icon();
  // Pixels are stored row by row with four bytes each, alpha last. For (16, 0) that is 16 * 4 + 3
  // = 67.
  auto alpha = [&](int x, int y) { return icon[static_cast<std::size_t>(y * kIconSide + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  // The middle of the top edge is opaque, so the transparent pixels at the corners are not a
  // border around the whole icon.
  EXPECT_EQ(alpha(16, 0), 255);
}

TEST(AppContext, ParsesSemanticVersions) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The failing cases cover a part too few, a part too many, a leading zero, an empty pre-release,
  // letters and empty text.
  const Case cases[] = {{"1.0.0", true},  {"10.20.30-rc.1+b7", true}, {"1.0", false}, {"1.0.0.0", false},
                        {"01.0.0", false}, {"1.0.0-", false},         {"a.b.c", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(parse_semantic_version(c.text).ok(), c.ok) << c.text;
  auto v = parse_semantic_version("10.20.30-rc.1+b7");
  EXPECT_EQ(std::tie(v->major, v->minor, v->patch, v->pre_release, v->build),
            std::make_tuple(10u, 20u, 30u, std::string("rc.1"), std::string("b7")));
}

}  // namespace
}  // namespace lumeno::config
