/*
 * Turns the page's JSON into checked Node trees and reads accelerator strings into GDK key values
 * and modifier masks. parse_menu runs a new Parser, which descends from the bar through nested
 * submenus, dispatching on each node's kind; the first error travels back up and the partly filled
 * tree is dropped. The id set and the node count are shared by the whole descent, so uniqueness
 * and the size limit hold across all submenus. Accelerators are parsed on the way, so a bad one
 * refuses the whole menu.
 */
#include "facilities/menu_model.h"

#include <gtk/gtk.h>

#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "shell/gobject_ptr.h"

namespace lumeno::facilities::menu {
namespace {

using nlohmann::json;

// tolower is undefined for negative values other than EOF, and char may be signed, hence the cast
// to unsigned char first.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Matches without regard to case. Cmd means Super here, while CmdOrCtrl means Control; an unknown
// name gives nullopt.
std::optional<GdkModifierType> modifier_named(std::string_view name) {
  static const std::array<std::pair<std::string_view, GdkModifierType>, 11> table = {{
      {"cmdorctrl", GDK_CONTROL_MASK},
      {"commandorcontrol", GDK_CONTROL_MASK},
      {"ctrl", GDK_CONTROL_MASK},
      {"control", GDK_CONTROL_MASK},
      {"cmd", GDK_SUPER_MASK},
      {"command", GDK_SUPER_MASK},
      {"super", GDK_SUPER_MASK},
      {"meta", GDK_META_MASK},
      {"shift", GDK_SHIFT_MASK},
      {"alt", GDK_ALT_MASK},
      {"option", GDK_ALT_MASK},
  }};
  const std::string key = lower(name);
  for (const auto& [n, mask] : table) {
    if (n == key) return mask;
  }
  return std::nullopt;
}

// Returns 0 for an unknown key, which parse_accelerator treats as failure.
guint key_named(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    // Only visible ASCII passes, so a space has to be written as "space". Letters are lowered: "N"
    // gives the keyval of n, and Shift counts only when named as a modifier.
    if (c < 0x21 || c > 0x7e) return 0;
    return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(c)));
  }
  static const std::array<std::pair<std::string_view, guint>, 17> table = {{
      {"plus", GDK_KEY_plus},
      {"space", GDK_KEY_space},
      {"tab", GDK_KEY_Tab},
      {"enter", GDK_KEY_Return},
      {"return", GDK_KEY_Return},
      {"escape", GDK_KEY_Escape},
      {"esc", GDK_KEY_Escape},
      {"backspace", GDK_KEY_BackSpace},
      {"delete", GDK_KEY_Delete},
      {"home", GDK_KEY_Home},
      {"end", GDK_KEY_End},
      {"pageup", GDK_KEY_Page_Up},
      {"pagedown", GDK_KEY_Page_Down},
      {"up", GDK_KEY_Up},
      {"down", GDK_KEY_Down},
      {"left", GDK_KEY_Left},
      {"right", GDK_KEY_Right},
  }};
  const std::string key = lower(name);
  for (const auto& [n, keyval] : table) {
    if (n == key) return keyval;
  }
  // F1 to F24 have consecutive keyvals: "f12" yields number 12 and so GDK_KEY_F1 + 11. "f0" and
  // "f25" fall through to 0, and a lone "f" was already handled as a letter.
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
    int number = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(key[i]))) return 0;
      number = number * 10 + (key[i] - '0');
    }
    if (number >= 1 && number <= 24) return GDK_KEY_F1 + static_cast<guint>(number - 1);
  }
  return 0;
}

struct PredefinedName {
  std::string_view name;
  Predefined which;
};
// Names are matched with exact case, unlike accelerator parts. About is absent because it comes as
// an object with details, not as a string.
constexpr std::array<PredefinedName, 14> kPredefinedNames = {{
    {"Separator", Predefined::separator},
    {"Services", Predefined::services},
    {"Hide", Predefined::hide},
    {"HideOthers", Predefined::hide_others},
    {"ShowAll", Predefined::show_all},
    {"Quit", Predefined::quit},
    {"Undo", Predefined::undo},
    {"Redo", Predefined::redo},
    {"Cut", Predefined::cut},
    {"Copy", Predefined::copy},
    {"Paste", Predefined::paste},
    {"SelectAll", Predefined::select_all},
    {"Minimize", Predefined::minimize},
    {"Maximize", Predefined::maximize},
}};

// Walks the description once, refusing at the first broken rule.
class Parser {
 public:
  // The entries of the bar are at depth 1. An empty array is accepted and yields an empty bar.
  Result<std::vector<Node>> bar(const json& items) {
    if (!items.is_array()) return refuse("items");
    std::vector<Node> out;
    for (const json& entry : items) {
      auto node = parse(entry, 1);
      if (!node) return node.error();
      if (node->kind != Node::Kind::submenu) return refuse("top level holds submenus only");
      out.push_back(std::move(*node));
    }
    return out;
  }

 private:
  static Error refuse(std::string detail) { return fail("invalid_menu", std::move(detail)); }

  // Refuses keys outside the list, so a misspelt optional key is reported instead of ignored. It
  // does not ask for the listed keys to be present; text_of and flag do that for the required
  // ones.
  static bool only_keys(const json& node, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : node.items()) {
      bool known = false;
      for (std::string_view a : allowed) known = known || key == a;
      if (!known) return false;
    }
    return true;
  }

  // Menu texts are C strings in GTK: an embedded NUL would cut them short.
  static Result<std::string> text_of(const json& node, const char* key, std::size_t limit) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_string()) return refuse(key);
    std::string text = it->get<std::string>();
    // The limit counts bytes of UTF-8, not characters: 256 bytes hold 128 two-byte letters, and a
    // text of exactly the limit passes.
    if (text.size() > limit || text.find('\0') != std::string::npos) return refuse(key);
    return text;
  }

  // Items and submenus draw on one set, so a submenu cannot share an id with an item either.
  Result<std::string> unique_id(const json& node) {
    auto id = text_of(node, "id", kMaxIdBytes);
    if (!id) return id.error();
    if (id->empty() || !seen_.insert(*id).second) return refuse("id " + *id);
    return id;
  }

  static Result<bool> flag(const json& node, const char* key) {
    auto it = node.find(key);
    if (it == node.end() || !it->is_boolean()) return refuse(key);
    return it->get<bool>();
  }

  // The count rises before the test, so node 1024 passes and node 1025 is refused, separators
  // included. The depth limit also bounds the recursion through submenu(): nodes at depth 8 are
  // read, their children refused.
  Result<Node> parse(const json& entry, std::size_t depth) {
    if (++count_ > kMaxMenuNodes) return refuse("too many nodes");
    if (depth > kMaxMenuDepth) return refuse("too deep");
    if (!entry.is_object()) return refuse("node");
    auto kind = text_of(entry, "kind", 16);
    if (!kind) return kind.error();
    if (*kind == "item") return item(entry);
    if (*kind == "predefined") return predefined(entry);
    if (*kind == "submenu") return submenu(entry, depth);
    return refuse("kind");
  }

  Result<Node> item(const json& entry) {
    if (!only_keys(entry, {"kind", "id", "text", "enabled", "checked", "accelerator", "hostShortcut"})) {
      return refuse("item keys");
    }
    Node node;
    node.kind = Node::Kind::item;
    auto id = unique_id(entry);
    if (!id) return id.error();
    node.id = std::move(*id);
    auto text = text_of(entry, "text", kMaxTextBytes);
    if (!text) return text.error();
    node.text = std::move(*text);
    auto enabled = flag(entry, "enabled");
    if (!enabled) return enabled.error();
    node.enabled = *enabled;
    // Presence makes a check item: a value of false gives an unchecked one, while leaving the key
    // out gives a plain item.
    if (entry.contains("checked")) {
      auto checked = flag(entry, "checked");
      if (!checked) return checked.error();
      node.checked = *checked;
    }
    if (entry.contains("accelerator")) {
      auto notation = text_of(entry, "accelerator", 64);
      if (!notation) return notation.error();
      auto accelerator = parse_accelerator(*notation);
      // The accelerator's own error is replaced so that callers see invalid_menu with the item's
      // id.
      if (!accelerator) return refuse("accelerator of " + node.id);
      node.accelerator = *accelerator;
    }
    if (entry.contains("hostShortcut")) {
      auto host = flag(entry, "hostShortcut");
      if (!host) return host.error();
      // A key to run needs a key.
      if (*host && !node.accelerator) return refuse("hostShortcut without accelerator");
      // Run ahead of the page, a key without Control, Alt or Super would swallow typing.
      constexpr auto kCommandKeys = GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK;
      // Shift is not in the mask: "Shift+N" is refused, "CmdOrCtrl+Shift+N" passes. A bare "F5" is
      // refused as well.
      if (*host && (node.accelerator->modifiers & kCommandKeys) == 0) return refuse("hostShortcut on a typing key");
      node.host_shortcut = *host;
    }
    return node;
  }

  static Result<AboutInfo> about(const json& entry) {
    if (!entry.is_object() || !only_keys(entry, {"name", "version", "credits", "comments", "websiteLabel"})) {
      return refuse("About");
    }
    AboutInfo info;
    // Pairs each key with the field it fills, so one loop checks all five; each must be present,
    // though it may be empty.
    std::pair<const char*, std::string*> fields[] = {{"name", &info.name},
                                                     {"version", &info.version},
                                                     {"credits", &info.credits},
                                                     {"comments", &info.comments},
                                                     {"websiteLabel", &info.website_label}};
    for (auto& [key, target] : fields) {
      auto value = text_of(entry, key, kMaxTextBytes);
      if (!value) return value.error();
      *target = std::move(*value);
    }
    return info;
  }

  static Result<Node> predefined(const json& entry) {
    if (!only_keys(entry, {"kind", "item", "text"})) return refuse("predefined keys");
    Node node;
    node.kind = Node::Kind::predefined;
    auto it = entry.find("item");
    if (it == entry.end()) return refuse("item");
    if (it->is_object()) {
      if (it->size() != 1 || !it->contains("About")) return refuse("item");
      auto info = about(it->at("About"));
      if (!info) return info.error();
      node.predefined = Predefined::about;
      node.about = std::move(*info);
    } else if (it->is_string()) {
      const std::string name = it->get<std::string>();
      bool known = false;
      for (const auto& p : kPredefinedNames) {
        if (p.name == name) {
          node.predefined = p.which;
          known = true;
        }
      }
      if (!known) return refuse("item " + name);
    } else {
      return refuse("item");
    }
    if (entry.contains("text")) {
      auto text = text_of(entry, "text", kMaxTextBytes);
      if (!text) return text.error();
      node.text = std::move(*text);
    }
    return node;
  }

  // Calls back into parse() one level deeper for its children. An empty items array is allowed.
  Result<Node> submenu(const json& entry, std::size_t depth) {
    if (!only_keys(entry, {"kind", "id", "text", "items"})) return refuse("submenu keys");
    Node node;
    node.kind = Node::Kind::submenu;
    auto id = unique_id(entry);
    if (!id) return id.error();
    node.id = std::move(*id);
    auto text = text_of(entry, "text", kMaxTextBytes);
    if (!text) return text.error();
    node.text = std::move(*text);
    auto items = entry.find("items");
    if (items == entry.end() || !items->is_array()) return refuse("items of " + node.id);
    for (const json& child : *items) {
      auto parsed = parse(child, depth + 1);
      if (!parsed) return parsed.error();
      node.items.push_back(std::move(*parsed));
    }
    return node;
  }

  std::set<std::string> seen_;
  std::size_t count_ = 0;
};

}  // namespace

std::string Accelerator::gtk_name() const {
  shell::GCharPtr name(gtk_accelerator_name(keyval, modifiers));
  return name ? std::string(name.get()) : std::string();
}

Result<Accelerator> parse_accelerator(std::string_view notation) {
  Accelerator out;
  std::size_t start = 0;
  // For "CmdOrCtrl+Shift+N" the plus signs at 9 and 15 end two modifiers, and the rest from 16,
  // "N", is the key. A trailing plus leaves an empty key, and a doubled one an empty modifier, so
  // both fail; the plus key is written "Ctrl+plus".
  for (;;) {
    const std::size_t plus = notation.find('+', start);
    const std::string_view part = notation.substr(start, plus == std::string_view::npos ? plus : plus - start);
    if (plus == std::string_view::npos) {
      out.keyval = key_named(part);
      if (out.keyval == 0) return fail("invalid_accelerator", std::string(part));
      return out;
    }
    auto modifier = modifier_named(part);
    if (!modifier) return fail("invalid_accelerator", std::string(part));
    out.modifiers = GdkModifierType(out.modifiers | *modifier);
    start = plus + 1;
  }
}

// A new Parser per call keeps the ids and the count of one description from affecting the next.
Result<std::vector<Node>> parse_menu(const nlohmann::json& items) { return Parser().bar(items); }

}  // namespace lumeno::facilities::menu
