/*
 * Checks how a request path becomes a served asset: which table key answers it, which content type
 * it gets and whether a policy comes with it. The first two tests share one fixture table, the
 * failure test uses an empty one, and the last calls content_type_for alone.
 */
#include <gtest/gtest.h>

#include "config/security_policy.h"
#include "shell/serving.h"

namespace lumeno::config {
const EmbeddedAssetTable& fixture_asset_table();
}

namespace lumeno::shell {
namespace {

TEST(Serving, ResolvesEachRequestPathToItsEntryPolicyAndType) {
  const auto& table = config::fixture_asset_table();
  const config::ContentPolicy production = config::production_policy("https://desk.example");
  struct Case {
    const char* path;
    const char* key;
    bool policy;
    const char* type;
  };
  // Type and policy follow the entry served, not the path asked for: /assets/missing-Zz9.js looks
  // like a script, but falls back to /index.html and so is text/html with a policy.
  const Case cases[] = {
      {"", "/index.html", true, "text/html"},
      {"/", "/index.html", true, "text/html"},
      {"/index.html", "/index.html", true, "text/html"},
      {"/index", "/index.html", true, "text/html"},
      {"/library/drafts/42", "/index.html", true, "text/html"},
      {"/assets/index-Fx2.css", "/assets/index-Fx2.css", false, "text/css"},
      {"/assets/index-Fx1.js", "/assets/index-Fx1.js", false, "text/javascript"},
      {"/fonts/Fixture-Variable.woff2", "/fonts/Fixture-Variable.woff2", false, "font/woff2"},
      {"/fonts/LICENSES/Fixture-OFL.txt", "/fonts/LICENSES/Fixture-OFL.txt", false, "text/plain"},
      {"/assets/missing-Zz9.js", "/index.html", true, "text/html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto served = serve_asset(table, production, c.path);
    ASSERT_TRUE(served.ok());
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->policy.has_value(), c.policy);
    EXPECT_EQ(served->content_type, c.type);
    // Each key above must be in the fixture table, because this lookup is dereferenced directly.
    EXPECT_EQ(served->body.size(), config::find_asset(table, c.key)->size);
  }
}

TEST(Serving, DocumentPolicyEndsScriptSrcWithEveryScriptHash) {
  const auto& table = config::fixture_asset_table();
  auto served = serve_asset(table, config::production_policy("https://desk.example"), "/index.html");
  ASSERT_TRUE(served.ok());
  std::string expected_script_src = "script-src 'self'";
  for (std::string_view hash : table.script_hashes) expected_script_src += " " + std::string(hash);
  // Matching through "; style-src" pins the end of the directive, so a source added after the last
  // hash, or hashes out of table order, fails here.
  EXPECT_NE(served->policy->find(expected_script_src + "; style-src"), std::string::npos) << *served->policy;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(served->policy->rfind("default-src 'self'; ", 0), 0u);
}

TEST(Serving, FailsWithThePathWhenNotEvenTheDocumentExists) {
  // With no entries the fallback to the document fails too, and the error names the requested
  // path.
  config::EmbeddedAssetTable empty;
  auto served = serve_asset(empty, config::production_policy("https://desk.example"), "/x.js");
  ASSERT_FALSE(served.ok());
  EXPECT_EQ(served.error().code, "asset_not_found");
  EXPECT_EQ(served.error().detail, "asset not found: /x.js");
}

TEST(Serving, ContentTypesByExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  // Upper-case extensions count, and the dot in /dir.d/noext belongs to a folder, so it gives no
  // extension.
  const Case cases[] = {{"/a.HTML", "text/html"},          {"/a.mjs", "text/javascript"},
                        {"/a.json", "application/json"},   {"/LICENSES/README.md", "text/markdown"},
                        {"/a.svg", "image/svg+xml"},       {"/noext", "application/octet-stream"},
                        {"/dir.d/noext", "application/octet-stream"}, {"/a.bin", "application/octet-stream"}};
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace lumeno::shell
