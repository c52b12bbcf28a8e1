#pragma once
// The page's description of a menu bar, checked whole before anything native is built: a
// description that fails any rule is refused, never half-built.

#include <gdk/gdk.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace lumeno::facilities::menu {

/// A key with its modifiers, as GTK matches and shows it.
struct Accelerator {
  guint keyval = 0;
  GdkModifierType modifiers = GdkModifierType(0);
  /// GTK's notation, e.g. "<Shift><Control>n".
  std::string gtk_name() const;
};

/// Reads the shell's accelerator notation ("CmdOrCtrl+Shift+N"): modifiers, then one key,
/// joined by "+". CmdOrCtrl is Control on this system. Fails with "invalid_accelerator".
Result<Accelerator> parse_accelerator(std::string_view notation);

/// The native items the page may name. The last four exist only on macOS and have no native
/// counterpart here.
enum class Predefined {
  separator,
  quit,
  undo,
  redo,
  cut,
  copy,
  paste,
  select_all,
  minimize,
  maximize,
  about,
  services,
  hide,
  hide_others,
  show_all,
};

/// What the About panel shows.
struct AboutInfo {
  std::string name;
  std::string version;
  std::string credits;
  std::string comments;
  std::string website_label;
};

struct Node {
  enum class Kind { item, predefined, submenu };
  Kind kind = Kind::item;
  /// Items and submenus.
  std::string id;
  /// Items and submenus; a predefined item's own text, or empty for the system's.
  std::string text;
  bool enabled = true;
  /// Present only on check items.
  std::optional<bool> checked;
  std::optional<Accelerator> accelerator;
  /// The host runs the item on its key even while the page has focus.
  bool host_shortcut = false;
  Predefined predefined = Predefined::separator;
  std::optional<AboutInfo> about;
  std::vector<Node> items;
};

/// Limits that keep a description within what a menu bar can show.
inline constexpr std::size_t kMaxMenuNodes = 1024;
inline constexpr std::size_t kMaxMenuDepth = 8;
inline constexpr std::size_t kMaxTextBytes = 256;
inline constexpr std::size_t kMaxIdBytes = 128;

/// Checks a menu bar description: a list of submenus whose items are item, predefined and
/// submenu nodes, every key known, ids unique. Fails with "invalid_menu" (detail says where).
Result<std::vector<Node>> parse_menu(const nlohmann::json& items);

}  // namespace lumeno::facilities::menu
