#pragma once
// One native menu bar built from a checked description: the GMenu tree GTK shows, the
// actions its items run, and the keys the host runs ahead of the page. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facilities/menu_model.h"
#include "shell/gobject_ptr.h"
#include "shell/resources.h"

namespace lumeno::facilities::menu {

/// What a chosen predefined item does; `about` is set for the About item.
using PredefinedRunner = std::function<void(Predefined which, const AboutInfo* about)>;

/// One entry of a menu's item list: kind is "item", "check", "submenu" or "predefined" (whose
/// id is its name). Separators and the items this system leaves out are not listed.
struct Entry {
  std::string id;
  std::string kind;
};

/// The prefix under which the installed menu's actions are reached from the window.
inline constexpr const char* kActionPrefix = "menu";

class NativeMenu final : public shell::Resource, public std::enable_shared_from_this<NativeMenu> {
 public:
  /// Builds the menu bar of `bar` (already checked by parse_menu).
  static std::shared_ptr<NativeMenu> build(const std::vector<Node>& bar, PredefinedRunner run_predefined);
  ~NativeMenu() override;
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;

  GMenuModel* model() const { return G_MENU_MODEL(bar_.get()); }
  GActionGroup* actions() const { return G_ACTION_GROUP(actions_.get()); }
  /// A new capture-phase controller that runs this menu's host keys before the page sees them.
  /// A key whose item is disabled passes on to the page.
  GtkEventController* new_shortcut_controller();

  /// Hears the id of every chosen custom item; a check item has toggled its mark by then.
  void on_activate(std::function<void(const std::string& id)> handler) { on_activate_ = std::move(handler); }

  /// The entries of the bar (no id) or of the submenu `submenu_id`. Fails with "unknown_item".
  Result<std::vector<Entry>> entries(const std::optional<std::string>& submenu_id) const;

  /// Reads and changes of a custom item by id; fail with "unknown_item", and the check calls
  /// with "not_check_item" on an item without a check mark.
  Result<std::string> text(const std::string& id) const;
  Result<bool> enabled(const std::string& id) const;
  Result<bool> checked(const std::string& id) const;
  Result<void> set_text(const std::string& id, const std::string& text);
  Result<void> set_enabled(const std::string& id, bool enabled);
  Result<void> set_checked(const std::string& id, bool checked);

  /// After close, choosing an item of this menu does nothing.
  void close() override { closed_ = true; }

 private:
  struct Item {
    std::string id;
    std::string text;
    std::optional<Accelerator> accelerator;
    bool host_shortcut = false;
    bool check = false;
    shell::GObjectPtr<GMenu> section;
    int position = 0;
    shell::GObjectPtr<GSimpleAction> action;
  };

  NativeMenu() = default;
  void add_nodes(const std::vector<Node>& nodes, GMenu* into, std::vector<Entry>& entries);
  void add_submenu(const Node& node, GMenu* into, std::vector<Entry>& entries);
  void add_item(const Node& node, GMenu* section, std::vector<Entry>& entries);
  void add_predefined(const Node& node, GMenu* section, std::vector<Entry>& entries);
  void activated(const std::string& id);
  bool activate_by_key(const std::string& id);
  const Item* find(const std::string& id) const;

  static void on_action(GSimpleAction* action, GVariant* parameter, gpointer target);
  static void on_predefined(GSimpleAction* action, GVariant* parameter, gpointer target);
  static gboolean on_shortcut(GtkWidget* widget, GVariant* args, gpointer target);

  shell::GObjectPtr<GMenu> bar_;
  shell::GObjectPtr<GSimpleActionGroup> actions_;
  std::vector<Entry> bar_entries_;
  std::map<std::string, std::vector<Entry>> submenu_entries_;
  std::map<std::string, Item> items_;
  std::vector<std::string> host_keys_;
  PredefinedRunner run_predefined_;
  std::function<void(const std::string&)> on_activate_;
  bool closed_ = false;
  int next_action_ = 0;
};

}  // namespace lumeno::facilities::menu
