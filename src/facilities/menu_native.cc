/*
 * Builds the GMenu model and the action group for a parsed bar and applies later changes to them.
 * Building walks the nodes recursively; each custom item gets its own action, and its section and
 * position are remembered so that its text can be replaced. A click and a host key both end in the
 * item's action, whose handler toggles a check item and then calls the activation callback, while
 * predefined items go to the runner instead. Enabled and checked states are read back from the
 * actions. Callbacks hold the menu weakly and do nothing once it is gone or closed.
 */
#include "facilities/menu_native.h"

#include <utility>

namespace lumeno::facilities::menu {
namespace {

// GTK reads "_" in a menu label as a mnemonic mark; the page's texts are shown as written.
std::string label_of(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

struct PredefinedLook {
  Predefined which;
  const char* name;    // as the page names it
  const char* action;  // null: this system has no such item
  const char* label;
  const char* accel;  // shown only; the web view's editor keeps these keys
};

// A null action marks a row that is recognised but gets no item. Separators have no row, because
// add_nodes turns them into section breaks.
constexpr PredefinedLook kLooks[] = {
    {Predefined::quit, "Quit", "quit", "Quit", nullptr},
    {Predefined::undo, "Undo", "undo", "Undo", "<Control>z"},
    {Predefined::redo, "Redo", "redo", "Redo", "<Shift><Control>z"},
    {Predefined::cut, "Cut", "cut", "Cut", "<Control>x"},
    {Predefined::copy, "Copy", "copy", "Copy", "<Control>c"},
    {Predefined::paste, "Paste", "paste", "Paste", "<Control>v"},
    {Predefined::select_all, "SelectAll", "select-all", "Select All", "<Control>a"},
    {Predefined::minimize, "Minimize", "minimize", "Minimize", nullptr},
    {Predefined::maximize, "Maximize", "maximize", "Maximize", nullptr},
    {Predefined::about, "About", "about", "About", nullptr},
    // macOS's application-menu items: nothing here hides an application or offers services.
    {Predefined::services, "Services", nullptr, nullptr, nullptr},
    {Predefined::hide, "Hide", nullptr, nullptr, nullptr},
    {Predefined::hide_others, "HideOthers", nullptr, nullptr, nullptr},
    {Predefined::show_all, "ShowAll", nullptr, nullptr, nullptr},
};

const PredefinedLook* look_of(Predefined which) {
  for (const auto& look : kLooks) {
    if (look.which == which) return &look;
  }
  return nullptr;
}

// What an action or a key reaches: held weakly, so a menu let go of is never touched.
struct ItemTarget {
  std::weak_ptr<NativeMenu> menu;
  std::string id;
};
struct PredefinedTarget {
  std::weak_ptr<NativeMenu> menu;
  Predefined which;
  std::optional<AboutInfo> about;
};

template <class T>
void delete_target(gpointer data, GClosure*) {
  delete static_cast<T*>(data);
}
template <class T>
void delete_target_plain(gpointer data) {
  delete static_cast<T*>(data);
}

GMenuItem* new_menu_item(const std::string& text, const std::string& action, const std::optional<std::string>& accel) {
  // The prefix must be the one the action group is inserted under, or GTK finds no action for the
  // item and it cannot be chosen.
  const std::string detailed = std::string(kActionPrefix) + "." + action;
  GMenuItem* item = g_menu_item_new(label_of(text).c_str(), detailed.c_str());
  // Shown beside the item; GTK also answers the key while the menu is open, which is a click.
  if (accel) g_menu_item_set_attribute(item, "accel", "s", accel->c_str());
  return item;
}

}  // namespace

// The shared_ptr has to own the menu before nodes are added: weak_from_this() in the action
// targets would otherwise give empty pointers, and no item would respond.
std::shared_ptr<NativeMenu> NativeMenu::build(const std::vector<Node>& bar, PredefinedRunner run_predefined) {
  std::shared_ptr<NativeMenu> menu(new NativeMenu());
  menu->run_predefined_ = std::move(run_predefined);
  menu->bar_.reset(g_menu_new());
  menu->actions_.reset(g_simple_action_group_new());
  // The parsed bar holds submenus only, one per top-level menu.
  for (const Node& node : bar) menu->add_submenu(node, menu->bar_.get(), menu->bar_entries_);
  return menu;
}

NativeMenu::~NativeMenu() = default;

// Separators end a section: GTK draws the line between sections.
void NativeMenu::add_nodes(const std::vector<Node>& nodes, GMenu* into, std::vector<Entry>& entries) {
  shell::GObjectPtr<GMenu> section(g_menu_new());
  // An empty section is left out, so leading, trailing or repeated separators draw no extra line:
  // A, separator, separator, B gives the two sections A and B.
  auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section.get())) > 0) {
      g_menu_append_section(into, nullptr, G_MENU_MODEL(section.get()));
    }
  };
  for (const Node& node : nodes) {
    switch (node.kind) {
      case Node::Kind::submenu:
        add_submenu(node, section.get(), entries);
        break;
      case Node::Kind::item:
        add_item(node, section.get(), entries);
        break;
      case Node::Kind::predefined:
        if (node.predefined == Predefined::separator) {
          close_section();
          section.reset(g_menu_new());
        } else {
          add_predefined(node, section.get(), entries);
        }
        break;
    }
  }
  close_section();
}

void NativeMenu::add_submenu(const Node& node, GMenu* into, std::vector<Entry>& entries) {
  shell::GObjectPtr<GMenu> sub(g_menu_new());
  // The submenu's entry list is created even when it has no items, so entries() can tell an empty
  // submenu from an unknown id. Nested submenus insert into submenu_entries_ while this reference
  // is in use, so the container must keep references valid on insertion, as std::map does.
  add_nodes(node.items, sub.get(), submenu_entries_[node.id]);
  g_menu_append_submenu(into, label_of(node.text).c_str(), G_MENU_MODEL(sub.get()));
  entries.push_back({node.id, "submenu"});
}

void NativeMenu::add_item(const Node& node, GMenu* section, std::vector<Entry>& entries) {
  Item item;
  item.id = node.id;
  item.text = node.text;
  item.accelerator = node.accelerator;
  item.host_shortcut = node.host_shortcut;
  item.check = node.checked.has_value();
  item.section.reset(G_MENU(g_object_ref(section)));
  // The count before appending is the index this item will get. It stays right because sections
  // only grow during building, and set_text puts its replacement back at the same index.
  item.position = g_menu_model_get_n_items(G_MENU_MODEL(section));

  // Ids are the page's; action names are ours, so no id can break GAction's name rules.
  const std::string name = "item-" + std::to_string(next_action_++);
  item.action.reset(item.check
                        ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(*node.checked))
                        : g_simple_action_new(name.c_str(), nullptr));
  g_simple_action_set_enabled(item.action.get(), node.enabled);
  // The target belongs to the closure and is deleted with it. A strong pointer in it would form a
  // cycle from menu to action to target and back, so none of them would be freed.
  g_signal_connect_data(item.action.get(), "activate", G_CALLBACK(&NativeMenu::on_action),
                        new ItemTarget{weak_from_this(), node.id}, &delete_target<ItemTarget>, GConnectFlags(0));
  g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(item.action.get()));

  std::optional<std::string> accel;
  if (node.accelerator) accel = node.accelerator->gtk_name();
  shell::GObjectPtr<GMenuItem> native(new_menu_item(node.text, name, accel));
  g_menu_append_item(section, native.get());

  if (item.host_shortcut) host_keys_.push_back(node.id);
  entries.push_back({node.id, item.check ? "check" : "item"});
  items_.emplace(node.id, std::move(item));
}

void NativeMenu::add_predefined(const Node& node, GMenu* section, std::vector<Entry>& entries) {
  const PredefinedLook* look = look_of(node.predefined);
  // An item this system lacks is skipped without error and does not appear in entries() either.
  if (look == nullptr || look->action == nullptr) return;
  shell::GObjectPtr<GSimpleAction> action(g_simple_action_new(look->action, nullptr));
  g_signal_connect_data(action.get(), "activate", G_CALLBACK(&NativeMenu::on_predefined),
                        new PredefinedTarget{weak_from_this(), node.predefined, node.about},
                        &delete_target<PredefinedTarget>, GConnectFlags(0));
  g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action.get()));

  std::string text = node.text;
  if (text.empty()) text = node.about ? "About " + node.about->name : look->label;
  std::optional<std::string> accel;
  if (look->accel != nullptr) accel = look->accel;
  shell::GObjectPtr<GMenuItem> native(new_menu_item(text, look->action, accel));
  g_menu_append_item(section, native.get());
  // The page's name stands in for an id, but nothing goes into items_, so a predefined item cannot
  // be changed through set_text or set_enabled.
  entries.push_back({look->name, "predefined"});
}

// Makes a new controller on each call, for the caller to add to a widget. The lookups rely on two
// rules: ids in host_keys_ are also in items_, and an item with a host shortcut has an
// accelerator, which the parser enforces.
GtkEventController* NativeMenu::new_shortcut_controller() {
  GtkEventController* controller = gtk_shortcut_controller_new();
  gtk_event_controller_set_name(controller, "lumeno-menu-shortcuts");
  // Capture phase: the key is taken before the web view could hand it to the page as well.
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  for (const std::string& id : host_keys_) {
    const Item& item = items_.at(id);
    GtkShortcutTrigger* trigger = gtk_keyval_trigger_new(item.accelerator->keyval, item.accelerator->modifiers);
    GtkShortcutAction* action = gtk_callback_action_new(&NativeMenu::on_shortcut, new ItemTarget{weak_from_this(), id},
                                                        &delete_target_plain<ItemTarget>);
    gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(controller), gtk_shortcut_new(trigger, action));
  }
  return controller;
}

void NativeMenu::on_action(GSimpleAction* action, GVariant*, gpointer target) {
  auto* t = static_cast<ItemTarget*>(target);
  // The locked pointer keeps the menu alive until the handler returns, even if the callback drops
  // the last other reference.
  auto menu = t->menu.lock();
  if (!menu || menu->closed_) return;
  // A handler on "activate" replaces GLib's own toggling of a boolean state.
  if (GVariant* state = g_action_get_state(G_ACTION(action)); state != nullptr) {
    const bool was = g_variant_get_boolean(state);
    g_variant_unref(state);
    // The state flips before the callback runs, so a listener asking checked() gets the new value:
    // a checked item reports false after the click.
    g_simple_action_set_state(action, g_variant_new_boolean(!was));
  }
  menu->activated(t->id);
}

void NativeMenu::on_predefined(GSimpleAction*, GVariant*, gpointer target) {
  auto* t = static_cast<PredefinedTarget*>(target);
  auto menu = t->menu.lock();
  if (!menu || menu->closed_ || !menu->run_predefined_) return;
  // The details belong to the target, so the runner can count on the pointer only during the call;
  // it is null when the node carried no About details.
  menu->run_predefined_(t->which, t->about ? &*t->about : nullptr);
}

// TRUE stops the key here; FALSE lets it travel on towards the web view, so the key of a disabled
// item is not swallowed.
gboolean NativeMenu::on_shortcut(GtkWidget*, GVariant*, gpointer target) {
  auto* t = static_cast<ItemTarget*>(target);
  auto menu = t->menu.lock();
  return menu && menu->activate_by_key(t->id) ? TRUE : FALSE;
}

void NativeMenu::activated(const std::string& id) {
  if (on_activate_) on_activate_(id);
}

bool NativeMenu::activate_by_key(const std::string& id) {
  const Item* item = find(id);
  if (closed_ || item == nullptr || !g_action_get_enabled(G_ACTION(item->action.get()))) return false;
  // Going through the action gives a key press the same toggling and callback as a click.
  g_action_activate(G_ACTION(item->action.get()), nullptr);
  return true;
}

const NativeMenu::Item* NativeMenu::find(const std::string& id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : &it->second;
}

Result<std::vector<Entry>> NativeMenu::entries(const std::optional<std::string>& submenu_id) const {
  if (!submenu_id) return bar_entries_;
  auto it = submenu_entries_.find(*submenu_id);
  if (it == submenu_entries_.end()) return fail("unknown_item", *submenu_id);
  return it->second;
}

Result<std::string> NativeMenu::text(const std::string& id) const {
  const Item* item = find(id);
  if (item == nullptr) return fail("unknown_item", id);
  return item->text;
}

Result<bool> NativeMenu::enabled(const std::string& id) const {
  const Item* item = find(id);
  if (item == nullptr) return fail("unknown_item", id);
  return g_action_get_enabled(G_ACTION(item->action.get())) != FALSE;
}

Result<bool> NativeMenu::checked(const std::string& id) const {
  const Item* item = find(id);
  if (item == nullptr) return fail("unknown_item", id);
  // A plain item's action has no state, and reading a boolean from null would be an error, so it
  // is turned away first.
  if (!item->check) return fail("not_check_item", id);
  GVariant* state = g_action_get_state(G_ACTION(item->action.get()));
  const bool value = g_variant_get_boolean(state) != FALSE;
  g_variant_unref(state);
  return value;
}

// A GMenu item cannot change in place: the new one takes the old one's position, and the
// menu GTK shows follows the model's change.
Result<void> NativeMenu::set_text(const std::string& id, const std::string& text) {
  auto it = items_.find(id);
  if (it == items_.end()) return fail("unknown_item", id);
  Item& item = it->second;
  // Repeats the parser's limits, because a text set later does not pass through the parser.
  if (text.size() > kMaxTextBytes || text.find('\0') != std::string::npos) return fail("invalid_argument", "text");
  std::optional<std::string> accel;
  if (item.accelerator) accel = item.accelerator->gtk_name();
  // Keeping the action name leaves the enabled state, the check mark and the host key untouched.
  const char* name = g_action_get_name(G_ACTION(item.action.get()));
  shell::GObjectPtr<GMenuItem> native(new_menu_item(text, name, accel));
  // For A, B, C with position 1, the section goes to A, C and then to A, new B, C, so the stored
  // positions of the other items stay right.
  g_menu_remove(item.section.get(), item.position);
  g_menu_insert_item(item.section.get(), item.position, native.get());
  item.text = text;
  return {};
}

Result<void> NativeMenu::set_enabled(const std::string& id, bool enabled) {
  auto it = items_.find(id);
  if (it == items_.end()) return fail("unknown_item", id);
  g_simple_action_set_enabled(it->second.action.get(), enabled);
  return {};
}

Result<void> NativeMenu::set_checked(const std::string& id, bool checked) {
  auto it = items_.find(id);
  if (it == items_.end()) return fail("unknown_item", id);
  if (!it->second.check) return fail("not_check_item", id);
  // Sets the state without activating the action, so the activation callback does not run for a
  // change made this way.
  g_simple_action_set_state(it->second.action.get(), g_variant_new_boolean(checked));
  return {};
}

}  // namespace lumeno::facilities::menu
