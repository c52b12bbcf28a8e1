/*
 * Answers the page's menu operations: a call's arguments are checked, its menu is looked up by
 * handle, and the result goes back through the call's reply. "new" parses and builds a menu,
 * registers it as a resource and ties its activations to "menu-event"; the other operations act on
 * a menu made that way. Installing one wires its shortcuts, actions and model to the main window.
 * start() has to run before a menu can be built, since the window, the resources and the events
 * are all reached through services_.
 */
#include "facilities/menu_facility.h"

#include <limits>

#include "facilities/menu_bar_slot.h"
#include "facilities/menu_native.h"
#include "facilities/menu_predefined.h"

namespace lumeno::facilities {
namespace {

using menu::NativeMenu;
using nlohmann::json;

// The handle must be at least 1 and fit ResourceId, so the range is tested before the narrowing
// cast. An unsigned JSON number too large for int64_t, such as 18446744073709551615, reads as -1
// and fails the lower bound.
Result<shell::ResourceId> rid_arg(const json& args) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
      it->get<std::int64_t>() > std::numeric_limits<shell::ResourceId>::max()) {
    return fail(std::string(shell::kInvalidArgument), "rid");
  }
  return static_cast<shell::ResourceId>(it->get<std::int64_t>());
}

Result<bool> bool_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_boolean()) return fail(std::string(shell::kInvalidArgument), key);
  return it->get<bool>();
}

// An operation without a result answers JSON null on success, and its error otherwise.
Result<json> done(const Result<void>& r) {
  if (!r) return r.error();
  return json(nullptr);
}

template <class T>
Result<json> value(const Result<T>& r) {
  if (!r) return r.error();
  return json(r.value());
}

class MenuFacility final : public shell::Facility {
 public:
  // The weak pointer stores the address of shortcuts_, so it is withdrawn here; otherwise a
  // controller outliving this object would write null into freed memory.
  ~MenuFacility() override {
    if (shortcuts_ != nullptr)
      g_object_remove_weak_pointer(G_OBJECT(shortcuts_), reinterpret_cast<gpointer*>(&shortcuts_));
  }

  std::string_view name() const override { return "menu"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation == "new") {
      call.reply->answer(create(call.args));
      return true;
    }
    const bool known = operation == "set_as_app_menu" || operation == "items" || operation == "text" ||
                       operation == "set_text" || operation == "is_enabled" || operation == "set_enabled" ||
                       operation == "is_checked" || operation == "set_checked";
    if (!known) return false;
    auto rid = rid_arg(call.args);
    if (!rid) {
      call.reply->reject(rid.error().code);
      return true;
    }
    auto menu = services_ ? services_->resources().get<NativeMenu>(*rid) : nullptr;
    if (!menu) {
      call.reply->reject("unknown_menu");
      return true;
    }
    call.reply->answer(on_menu(operation, *menu, call.args));
    return true;
  }

 private:
  Result<json> create(const json& args) {
    auto items = args.find("items");
    if (items == args.end()) return fail(std::string(shell::kInvalidArgument), "items");
    auto bar = menu::parse_menu(*items);
    if (!bar) return bar.error();
    auto built = NativeMenu::build(*bar, menu::predefined_runner(*services_));
    const shell::ResourceId rid = services_->resources().add(built);
    // The handle exists only once the menu is registered, so the callback is attached after add()
    // and carries rid by value.
    built->on_activate([services = services_, rid](const std::string& id) {
      services->emit("menu-event", json{{"rid", rid}, {"id", id}});
    });
    return json(rid);
  }

  Result<json> on_menu(std::string_view operation, NativeMenu& menu, const json& args) {
    if (operation == "set_as_app_menu") return done(install(menu));
    if (operation == "items") {
      std::optional<std::string> submenu;
      // Without an id the entries of the top level are listed.
      if (args.contains("id")) {
        auto id = shell::string_arg(args, "id");
        if (!id) return id.error();
        submenu = *id;
      }
      auto entries = menu.entries(submenu);
      if (!entries) return entries.error();
      json out = json::array();
      for (const auto& e : *entries) out.push_back({{"id", e.id}, {"kind", e.kind}});
      return out;
    }
    auto id = shell::string_arg(args, "id");
    if (!id) return id.error();
    if (operation == "text") return value(menu.text(*id));
    if (operation == "is_enabled") return value(menu.enabled(*id));
    if (operation == "is_checked") return value(menu.checked(*id));
    if (operation == "set_text") {
      auto text = shell::string_arg(args, "text");
      if (!text) return text.error();
      return done(menu.set_text(*id, *text));
    }
    // handle() lets no other operation through, so what remains is set_enabled or set_checked.
    auto flag = bool_arg(args, operation == "set_enabled" ? "enabled" : "checked");
    if (!flag) return flag.error();
    return done(operation == "set_enabled" ? menu.set_enabled(*id, *flag) : menu.set_checked(*id, *flag));
  }

  // Both lookups come before any change, so a failure leaves the menu shown before in place.
  Result<void> install(NativeMenu& menu) {
    GtkWindow* window = services_->main_window();
    if (window == nullptr) return fail("no_window");
    GtkApplication* app = gtk_window_get_application(window);
    if (app == nullptr) return fail("no_application");

    // The former menu's controller goes first, or its host keys would keep firing beside the new
    // ones.
    if (shortcuts_ != nullptr) gtk_widget_remove_controller(GTK_WIDGET(window), shortcuts_);
    shortcuts_ = menu.new_shortcut_controller();
    // The window owns the controller; the pointer clears itself when the window lets go of it.
    g_object_add_weak_pointer(G_OBJECT(shortcuts_), reinterpret_cast<gpointer*>(&shortcuts_));
    gtk_widget_add_controller(GTK_WIDGET(window), shortcuts_);

    // Items name their actions with this prefix; inserting a group under it replaces the former
    // menu's group.
    gtk_widget_insert_action_group(GTK_WIDGET(window), menu::kActionPrefix, menu.actions());
    menu::show_menu_bar(app, menu.model());
    if (GTK_IS_APPLICATION_WINDOW(window))
      gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), TRUE);
    return {};
  }

  shell::ShellServices* services_ = nullptr;
  GtkEventController* shortcuts_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Facility> make_menu_facility() { return std::make_unique<MenuFacility>(); }

}  // namespace lumeno::facilities
