#pragma once
// The generated application context: everything the shell needs to open the application,
// compiled in and assembled once at start. Nothing in it changes afterwards.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/asset_table.h"
#include "config/permissions.h"
#include "config/security_policy.h"
#include "shell/result.h"

namespace lumeno::config {

struct AppIdentity {
  std::string product_name;
  std::string executable_name;
  std::string version;
  std::string identifier;
};

struct SemanticVersion {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct WindowSettings {
  std::string label;
  /// The document path within the embedded assets.
  std::string content;
  std::string title;
  int width = 0, height = 0;
  int min_width = 0, min_height = 0;
  bool center = false;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool decorated = true, shadow = true, focus = true, focusable = true;
  bool transparent = false, maximized = false, always_on_top = false, always_on_bottom = false;
  bool hidden_title = false;
};

struct SecurityPolicy {
  ContentPolicy production_policy;
  /// What the app scheme serves with the document: the production policy, with the service
  /// origin admitted for media in the development flavour.
  ContentPolicy served_policy;
  /// Present in the development flavour only.
  std::optional<ContentPolicy> development_policy;
  bool freeze_prototype = false;
  bool asset_protocol_enabled = false;
  bool policy_modification_disabled = false;
  /// The plain pattern: the page talks to the host with no isolation frame between them.
  std::string pattern = "plain";
  bool global_bindings_injected = false;
};

struct BundleSettings {
  std::string identifier;
  std::vector<std::string> icons;
  std::string macos_minimum_system_version;
};

struct DeepLinkSettings {
  std::vector<std::string> desktop_schemes;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string public_key;
  std::string windows_install_mode;
};

/// 32 by 32 pixels, RGBA, rows from the top.
inline constexpr int kIconSide = 32;
using WindowIcon = std::array<std::uint8_t, kIconSide * kIconSide * 4>;

struct AppContext {
  AppIdentity identity;
  PackageInfo package;
  std::vector<WindowSettings> windows;
  SecurityPolicy security;
  BundleSettings bundle;
  DeepLinkSettings deep_link;
  UpdaterSettings updater;
  WindowIcon default_window_icon{};
  const EmbeddedAssetTable* assets = nullptr;
  Capability permissions;
  std::vector<PermissionDefinition> permission_definitions;
  /// The development flavour's address for the interface; empty in production.
  std::string development_address;
  std::string asset_source_directory;

  /// The window settings by label; null when there is none.
  const WindowSettings* window(std::string_view label) const;
};

/// Builds the context from constants around the embedded asset table (which must outlive it).
/// Fails only when a constant does not parse ("context_invalid").
Result<AppContext> build_app_context(const EmbeddedAssetTable& assets);

/// What host start-up calls on its context thread; forwards to build_app_context.
Result<AppContext> make_app_context(const EmbeddedAssetTable& assets);

/// Parses "MAJOR.MINOR.PATCH[-pre][+build]"; fails with "version_invalid".
Result<SemanticVersion> parse_semantic_version(std::string_view text);

/// The default window icon's pixels.
WindowIcon draw_window_icon();

}  // namespace lumeno::config
