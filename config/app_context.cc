/*
 * Assembles the settings object the shell starts from, mostly out of compile-time constants.
 * Start-up enters through make_app_context, which hands over to build_app_context unless a test
 * hook forces a failure. The version constant is parsed along the way, and a failed check returns
 * an error instead of a half-filled context.
 */
#include "config/app_context.h"

#include <glib.h>

#include <charconv>
#include <cstdlib>

#include "config/build_settings.h"

namespace lumeno::config {
namespace {

constexpr std::string_view kVersion = "1.0.0";

Result<unsigned> parse_number(std::string_view part) {
  unsigned value = 0;
  // Semantic versions forbid leading zeros in numeric parts.
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return fail("version_invalid");
  // Overflow shows up in ec, while a stray character leaves end short of the part's end. Without
  // the second test "12x" would pass as 12.
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc{} || end != part.data() + part.size()) return fail("version_invalid");
  return value;
}

WindowSettings main_window_settings() {
  WindowSettings w;
  // main_window_capability grants its operations to the label "main". With another label here,
  // check_permission would refuse this window's calls.
  w.label = "main";
  w.content = "index.html";
  w.title = "Lumeno";
  w.width = 1100;
  w.height = 760;
  w.min_width = 720;
  w.min_height = 520;
  w.center = true;
  return w;
}

}  // namespace

// The pointer reaches into `windows`, so it is good only while the context lives and that vector
// is unchanged. If labels repeat, the first one wins.
const WindowSettings* AppContext::window(std::string_view label) const {
  for (const WindowSettings& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion v;
  // The build part is cut off first because it may hold a dash itself: "1.0.0+a-b" has the build
  // "a-b" and no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    if (v.build.empty()) return fail("version_invalid");
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre_release = std::string(text.substr(dash + 1));
    if (v.pre_release.empty()) return fail("version_invalid");
    text = text.substr(0, dash);
  }
  unsigned* parts[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return fail("version_invalid");
    auto n = parse_number(text.substr(0, dot));
    if (!n) return n.error();
    *parts[i] = *n;
    text = i < 2 ? text.substr(dot + 1) : std::string_view{};
  }
  return v;
}

Result<AppContext> build_app_context(const EmbeddedAssetTable& assets) {
  AppContext c;
  c.identity = {"Lumeno", "Lumeno", std::string(kVersion), std::string(kIdentifier)};

  auto version = parse_semantic_version(kVersion);
  if (!version) return fail("context_invalid", "version");
  c.package = {"Lumeno", *version, "Lumeno", "Lumeno \u2014 the Writing Desk, on macOS and Windows", "lumeno-desktop"};

  c.windows = {main_window_settings()};

  c.security.production_policy = production_policy(kServiceOrigin);
  c.security.served_policy = served_policy(kServiceOrigin, kDevelopment);
  // The discarded branch of a constexpr if needs no definition at link time. A plain if would, and
  // development_policy is compiled into the development flavour only.
  if constexpr (kDevelopment) c.security.development_policy = development_policy(kServiceOrigin);

  c.bundle = {std::string(kIdentifier),
              {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"},
              "10.13"};
  c.deep_link.desktop_schemes = {"lumeno"};
  c.updater = {{std::string(kUpdateOrigin) + "/desktop/latest.json"}, std::string(kUpdatePublicKey), "passive"};
  c.default_window_icon = draw_window_icon();
  c.assets = &assets;
  c.permissions = main_window_capability(kServiceOrigin);
  c.permission_definitions = permission_definitions();

  if constexpr (kDevelopment) {
    c.development_address = development_address();
    if (!g_uri_is_valid(c.development_address.c_str(), G_URI_FLAGS_NONE, nullptr)) {
      return fail("context_invalid", "development address");
    }
  }
  c.asset_source_directory = "../dist";
  return c;
}

Result<AppContext> make_app_context(const EmbeddedAssetTable& assets) {
  if constexpr (kTestHooks) {
    // Lets the end-to-end tests reach the fatal start-up path; compiled out of ordinary builds.
    const char* forced = std::getenv("LUMENO_TEST_FAIL_CONTEXT");
    // The null test comes first because a string_view must not be built from a null pointer.
    // Values other than exactly "1" leave start-up alone.
    if (forced != nullptr && std::string_view(forced) == "1") return fail("context_invalid", "forced by test");
  }
  return build_app_context(assets);
}

}  // namespace lumeno::config
