/*
 * Drives the menu facility through real GTK widgets. A test describes a menu in JSON, installs it,
 * reads the model that the window's menu bar shows, activates the action an entry names and checks
 * the events that reach the fake services. The application is shared by the suite, while each test
 * gets its own window, services and facility. A menu is addressed by the rid that "new" returns
 * and its entries by their id, and it has to be installed before shown_bar or choose can find its
 * entries.
 */
#include "facilities/menu_facility.h"

#include <gtest/gtest.h>

#include <optional>

#include "facilities/tests/fake_shell.h"
#include "shell/gobject_ptr.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// The fields in extra are merged over the defaults, so they can add an accelerator or a checked
// state and would also override enabled.
json item(const char* id, const char* text, json extra = json::object()) {
  json node = {{"kind", "item"}, {"id", id}, {"text", text}, {"enabled", true}};
  node.update(extra);
  return node;
}
// The id comes from the text, so "Edit" is addressed as "menu:Edit", and two submenus with the
// same text would share an id.
json submenu(const char* text, json items) {
  return {{"kind", "submenu"}, {"id", std::string("menu:") + text}, {"text", text}, {"items", std::move(items)}};
}
json predefined(const char* name) { return {{"kind", "predefined"}, {"item", name}}; }

// A small menu bar in the page's form: what the interface sends for the application menu.
json sample_bar(const char* quick_open_text = "Quick open") {
  // Both accelerators are to be shown, CmdOrCtrl+N as GTK's <Control>n, but only the one with
  // hostShortcut true becomes a key the host takes. The checked field, even when false, is what
  // makes an item a check item. A different quick_open_text lets a test tell two installed bars
  // apart.
  return json::array({
      submenu("File", json::array({item("new", "New…", {{"accelerator", "CmdOrCtrl+N"}, {"hostShortcut", false}}),
                                   predefined("Separator"),
                                   item("close-window", "Close window",
                                        {{"accelerator", "CmdOrCtrl+W"}, {"hostShortcut", true}})})),
      submenu("Edit",
              json::array({predefined("Undo"), predefined("Separator"), predefined("Copy"), predefined("Services")})),
      submenu("View", json::array({item("quick-open", quick_open_text),
                                   submenu("Paper", json::array({item("theme-light", "Light", {{"checked", true}}),
                                                                 item("theme-dark", "Dark", {{"checked", false}})}))})),
  });
}

// Holds copies, because the strings read from the model are freed before find_in_model returns.
// accel is empty when the entry shows no key.
struct Found {
  std::string label;
  std::string action;
  std::optional<std::string> accel;
};

// Walks the menu model GTK shows, sections and submenus alike, for the item labelled `label`.
std::optional<Found> find_in_model(GMenuModel* model, const std::string& label) {
  for (int i = 0; i < g_menu_model_get_n_items(model); ++i) {
    char* text = nullptr;
    char* action = nullptr;
    char* accel = nullptr;
    g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_LABEL, "s", &text);
    g_menu_model_get_item_attribute(model, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    g_menu_model_get_item_attribute(model, i, "accel", "s", &accel);
    // Frees the strings at the end of every round, also on the early return. An attribute the
    // entry lacks leaves its pointer null.
    shell::GCharPtr owned_text(text), owned_action(action), owned_accel(accel);
    // An entry without an action is passed over, so a plain heading does not count as a match; the
    // search goes on into its content below.
    if (text != nullptr && label == text && action != nullptr) {
      return Found{text, action, accel ? std::optional<std::string>(accel) : std::nullopt};
    }
    for (const char* link : {G_MENU_LINK_SECTION, G_MENU_LINK_SUBMENU}) {
      // The link comes with a reference of its own, which the pointer releases, or is null when
      // the entry has no such link. The search goes depth first and the first match wins.
      shell::GObjectPtr<GMenuModel> inner(g_menu_model_get_item_link(model, i, link));
      if (inner) {
        if (auto found = find_in_model(inner.get(), label)) return found;
      }
    }
  }
  return std::nullopt;
}

// Counts the controllers the facility has put on the window, recognised by name, so that a test
// can tell a replaced one from a second one added beside it. The last match is returned as a
// borrowed pointer: c drops its reference each round and the window keeps the controller alive.
GtkShortcutController* host_keys_of(GtkWidget* window, int* count) {
  GtkShortcutController* found = nullptr;
  *count = 0;
  shell::GObjectPtr<GListModel> controllers(gtk_widget_observe_controllers(window));
  for (guint i = 0; i < g_list_model_get_n_items(controllers.get()); ++i) {
    shell::GObjectPtr<GtkEventController> c(
        static_cast<GtkEventController*>(g_list_model_get_item(controllers.get(), i)));
    if (g_strcmp0(gtk_event_controller_get_name(c.get()), "lumeno-menu-shortcuts") == 0) {
      ++*count;
      found = GTK_SHORTCUT_CONTROLLER(c.get());
    }
  }
  return found;
}

class MenuFacilityTest : public ::testing::Test {
 protected:
  // One application for the suite: GApplication registers once per process. Like the shell, it
  // shows a menu bar of its own from the start.
  static void SetUpTestSuite() {
    // Ends the process when no display can be opened, so the suite needs one.
    gtk_init();
    // NON_UNIQUE skips the search for a running instance with the same id, so registering does not
    // depend on what else is running.
    app_ = gtk_application_new("com.lumeno.menu-test", G_APPLICATION_NON_UNIQUE);
    GError* raw = nullptr;
    const bool registered = g_application_register(G_APPLICATION(app_), nullptr, &raw);
    shell::GErrorPtr error(raw);
    ASSERT_TRUE(registered) << (error ? error->message : "");
    shell::GObjectPtr<GMenu> bar(g_menu_new());
    shell::GObjectPtr<GMenu> first(g_menu_new());
    // This label marks the starting bar; a test looks for it to see whether the bar was replaced.
    g_menu_append(first.get(), "Quit Lumeno", "win.close");
    g_menu_append_submenu(bar.get(), "Lumeno", G_MENU_MODEL(first.get()));
    gtk_application_set_menubar(app_, G_MENU_MODEL(bar.get()));
  }
  static void TearDownTestSuite() { g_clear_object(&app_); }

  MenuFacilityTest() : facility_(make_menu_facility()) {
    window_ = gtk_application_window_new(app_);
    // Sets window_ to null if the window goes away during a test, so the destructor does not
    // destroy it a second time.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    // Application windows leave the menu bar off by default, and shown_bar needs it among the
    // window's children.
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), TRUE);
    gtk_window_present(GTK_WINDOW(window_));
    services_.window = GTK_WINDOW(window_);
    services_.listeners = {"menu-event"};
    facility_->start(services_);
  }
  ~MenuFacilityTest() override {
    if (window_ != nullptr) gtk_window_destroy(GTK_WINDOW(window_));
    // Runs what the destruction queued, without blocking, while facility_ and services_ still
    // exist, so that nothing spills over into the next test.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A refused call
  // marks the test as failed, and the test goes on with whatever value the reply holds.
  json ok(std::string_view operation, json args) {
    auto reply = testing::call(*facility_, operation, std::move(args));
    EXPECT_TRUE(reply->wait());
    EXPECT_EQ(reply->code(), "<resolved>") << operation;
    return reply->value();
  }
  // Returns the code unchecked, so a call that succeeds gives "<resolved>" and fails the caller's
  // comparison.
  std::string refused(std::string_view operation, json args) {
    auto reply = testing::call(*facility_, operation, std::move(args));
    EXPECT_TRUE(reply->wait());
    return reply->code();
  }
  // "new" only creates the menu; the second call puts it on the window. The rid is kept as json so
  // that it can go straight into later arguments.
  json installed(const json& bar) {
    json rid = ok("new", {{"items", bar}});
    ok("set_as_app_menu", {{"rid", rid}});
    return rid;
  }
  // The model of the menu bar the open window shows.
  GMenuModel* shown_bar() {
    for (GtkWidget* child = gtk_widget_get_first_child(window_); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      // The model belongs to the menu bar and the caller gets no reference.
      if (GTK_IS_POPOVER_MENU_BAR(child)) return gtk_popover_menu_bar_get_menu_model(GTK_POPOVER_MENU_BAR(child));
    }
    return nullptr;
  }
  // Chooses the item as the window's menu bar does: activates the action its entry names.
  void choose(const std::string& label) {
    // A failed ASSERT leaves only this method and the calling test goes on. The label must be
    // given as the model holds it, with underscores doubled.
    GMenuModel* bar = shown_bar();
    ASSERT_NE(bar, nullptr);
    auto found = find_in_model(bar, label);
    ASSERT_TRUE(found) << label;
    gtk_widget_activate_action(window_, found->action.c_str(), nullptr);
  }

  static inline GtkApplication* app_ = nullptr;
  GtkWidget* window_ = nullptr;
  testing::FakeServices services_;
  // Declared after services_, so it is destroyed first, while the services it was started with
  // still exist.
  std::unique_ptr<shell::Facility> facility_;
};

TEST_F(MenuFacilityTest, BuildsTheBarAndAChosenItemReachesThePage) {
  // Makes sure the old entry was there, as its absence further down would otherwise prove nothing.
  ASSERT_TRUE(find_in_model(shown_bar(), "Quit Lumeno"));
  json rid = installed(sample_bar());
  // The open window shows the new bar in place of the one it showed before.
  GMenuModel* bar = shown_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(find_in_model(bar, "Quit Lumeno"));

  // Accelerators are shown; the editing items show the web view's own keys.
  EXPECT_EQ(find_in_model(bar, "New…")->accel, std::optional<std::string>("<Control>n"));
  EXPECT_EQ(find_in_model(bar, "Copy")->accel, std::optional<std::string>("<Control>c"));
  // "Services" is in the JSON, yet the bar is expected to leave it out.
  EXPECT_FALSE(find_in_model(bar, "Services"));

  choose("Quick open");
  ASSERT_EQ(services_.events.size(), 1u);
  EXPECT_EQ(services_.events[0].first, "menu-event");
  EXPECT_EQ(services_.events[0].second, (json{{"rid", rid}, {"id", "quick-open"}}));
}

TEST_F(MenuFacilityTest, ListsEntriesForTheWalk) {
  json rid = installed(sample_bar());
  // Without an id the top level is listed.
  EXPECT_EQ(ok("items", {{"rid", rid}}), json::parse(R"([{"id":"menu:File","kind":"submenu"},
      {"id":"menu:Edit","kind":"submenu"},{"id":"menu:View","kind":"submenu"}])"));
  // Edit was given four entries and lists two, as the separator and "Services" are left out. The
  // predefined ones carry no id in the JSON, so their name serves as one.
  EXPECT_EQ(ok("items", {{"rid", rid}, {"id", "menu:Edit"}}),
            json::parse(R"([{"id":"Undo","kind":"predefined"},{"id":"Copy","kind":"predefined"}])"));
  // Paper sits inside View and is still found by its id alone, so the lookup covers nested menus
  // too.
  EXPECT_EQ(ok("items", {{"rid", rid}, {"id", "menu:Paper"}}),
            json::parse(R"([{"id":"theme-light","kind":"check"},{"id":"theme-dark","kind":"check"}])"));
  EXPECT_EQ(refused("items", {{"rid", rid}, {"id", "menu:Nothing"}}), "unknown_item");
}

TEST_F(MenuFacilityTest, UpdatesInPlace) {
  json rid = installed(sample_bar());
  // Kept to show later that the text changed within the same model and no new bar was put up.
  GMenuModel* bar = shown_bar();

  ok("set_text", {{"rid", rid}, {"id", "quick-open"}, {"text", "Open_quickly"}});
  EXPECT_EQ(ok("text", {{"rid", rid}, {"id", "quick-open"}}), "Open_quickly");
  // Shown as written: GTK would read a single underscore as a mnemonic mark.
  EXPECT_TRUE(find_in_model(bar, "Open__quickly"));
  EXPECT_FALSE(find_in_model(bar, "Quick open"));
  EXPECT_EQ(shown_bar(), bar);
  // The model's label has the doubled underscore, while "text" above returned the single one. The
  // event still names the item by its unchanged id.
  choose("Open__quickly");
  ASSERT_EQ(services_.events.size(), 1u);
  EXPECT_EQ(services_.events[0].second["id"], "quick-open");

  ok("set_enabled", {{"rid", rid}, {"id", "new"}, {"enabled", false}});
  EXPECT_EQ(ok("is_enabled", {{"rid", rid}, {"id", "new"}}), false);
  ok("set_checked", {{"rid", rid}, {"id", "theme-dark"}, {"checked", true}});
  EXPECT_EQ(ok("is_checked", {{"rid", rid}, {"id", "theme-dark"}}), true);
}

TEST_F(MenuFacilityTest, ACheckItemTogglesItselfBeforeThePageHears) {
  json rid = installed(sample_bar());
  // "Dark" starts unchecked, so one choice must turn it on without the page calling set_checked.
  choose("Dark");
  EXPECT_EQ(ok("is_checked", {{"rid", rid}, {"id", "theme-dark"}}), true);
  ASSERT_EQ(services_.events.size(), 1u);
  EXPECT_EQ(services_.events[0].second["id"], "theme-dark");
}

TEST_F(MenuFacilityTest, HostKeysRunOnlyWhileEnabledAndLeaveThePageKeysAlone) {
  json rid = installed(sample_bar());
  int controllers = 0;
  GtkShortcutController* keys = host_keys_of(window_, &controllers);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(controllers, 1);
  // In the capture phase the window sees a key before the focused widget does, so the host can
  // take it ahead of the web view.
  EXPECT_EQ(gtk_event_controller_get_propagation_phase(GTK_EVENT_CONTROLLER(keys)), GTK_PHASE_CAPTURE);
  // Only the key the page does not handle: Ctrl+W. Ctrl+N stays with the page's table.
  ASSERT_EQ(g_list_model_get_n_items(G_LIST_MODEL(keys)), 1u);
  shell::GObjectPtr<GtkShortcut> shortcut(static_cast<GtkShortcut*>(g_list_model_get_item(G_LIST_MODEL(keys), 0)));
  shell::GCharPtr trigger(gtk_shortcut_trigger_to_string(gtk_shortcut_get_trigger(shortcut.get())));
  EXPECT_STREQ(trigger.get(), "<Control>w");

  GtkShortcutAction* action = gtk_shortcut_get_action(shortcut.get());
  // Activating the action stands in for a key press. Its result tells GTK whether the key was used
  // up.
  EXPECT_TRUE(gtk_shortcut_action_activate(action, GTK_SHORTCUT_ACTION_EXCLUSIVE, window_, nullptr));
  ASSERT_EQ(services_.events.size(), 1u);
  EXPECT_EQ(services_.events[0].second, (json{{"rid", rid}, {"id", "close-window"}}));

  // Disabled: the key is not taken, so it passes on to the page.
  ok("set_enabled", {{"rid", rid}, {"id", "close-window"}, {"enabled", false}});
  // This is the same action object as before, so the enabled state has to be looked up when the
  // key is pressed, not fixed when the shortcut was built.
  EXPECT_FALSE(gtk_shortcut_action_activate(action, GTK_SHORTCUT_ACTION_EXCLUSIVE, window_, nullptr));
  EXPECT_EQ(services_.events.size(), 1u);
}

TEST_F(MenuFacilityTest, ANewMenuReplacesTheOldOneWhole) {
  json first = installed(sample_bar());
  json second = installed(sample_bar("Find a draft"));
  int controllers = 0;
  // Only the count matters here: two installs must leave one controller, or the keys of the first
  // menu would stay active.
  host_keys_of(window_, &controllers);
  EXPECT_EQ(controllers, 1);
  EXPECT_TRUE(find_in_model(shown_bar(), "Find a draft"));
  EXPECT_FALSE(find_in_model(shown_bar(), "Quick open"));

  // Closing the replaced menu must not disturb the one on show; the choice below still arrives
  // with the second rid.
  services_.table.close(first.get<shell::ResourceId>());
  choose("Find a draft");
  ASSERT_EQ(services_.events.size(), 1u);
  EXPECT_EQ(services_.events[0].second["rid"], second);
}

TEST_F(MenuFacilityTest, TheAboutItemShowsTheMetadataAsText) {
  // credits and comments hold the same text, which the dialog is expected to show once, followed
  // by the website label on a line of its own. The website itself stays unset, so the label is
  // plain text and not a link.
  const json about = {{"name", "Lumeno"},
                      {"version", "1.0.0"},
                      {"credits", "Desk API version 1"},
                      {"comments", "Desk API version 1"},
                      {"websiteLabel", "desk.example"}};
  installed(json::array({submenu(
      "Help", json::array({{{"kind", "predefined"}, {"item", {{"About", about}}}, {"text", "About Lumeno"}}}))}));
  choose("About Lumeno");
  GtkAboutDialog* dialog = nullptr;
  // Nothing returns the dialog, so it is looked up among the process's top-level windows. The list
  // is borrowed from GTK, but each item taken from it carries a reference to release.
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
    shell::GObjectPtr<GObject> window(static_cast<GObject*>(g_list_model_get_item(toplevels, i)));
    if (GTK_IS_ABOUT_DIALOG(window.get())) dialog = GTK_ABOUT_DIALOG(window.get());
  }
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_about_dialog_get_program_name(dialog), "Lumeno");
  EXPECT_STREQ(gtk_about_dialog_get_version(dialog), "1.0.0");
  EXPECT_STREQ(gtk_about_dialog_get_comments(dialog), "Desk API version 1\ndesk.example");
  EXPECT_EQ(gtk_about_dialog_get_website(dialog), nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
  // The host handles this item by itself and the page hears nothing.
  EXPECT_TRUE(services_.events.empty());
  // The fixture destroys only its own window, and an open dialog would still be listed among the
  // top-level windows in later tests.
  gtk_window_destroy(GTK_WINDOW(dialog));
}

TEST_F(MenuFacilityTest, Refusals) {
  json rid = ok("new", {{"items", sample_bar()}});
  // The same kind of item is accepted inside "File"; here it is refused for standing at the top
  // level, outside a submenu.
  EXPECT_EQ(refused("new", {{"items", json::array({item("new", "New")})}}), "invalid_menu");
  EXPECT_EQ(refused("new", json::object()), "invalid_argument");
  EXPECT_EQ(refused("set_as_app_menu", {{"rid", 999}}), "unknown_menu");
  // A rid of the wrong type is an argument error, while a number that matches no menu gives
  // unknown_menu.
  EXPECT_EQ(refused("set_as_app_menu", {{"rid", "1"}}), "invalid_argument");
  EXPECT_EQ(refused("set_text", {{"rid", rid}, {"id", "nothing"}, {"text", "x"}}), "unknown_item");
  EXPECT_EQ(refused("set_text", {{"rid", rid}, {"id", "new"}}), "invalid_argument");
  // "new" was described without a checked field, so it has no state to set.
  EXPECT_EQ(refused("set_checked", {{"rid", rid}, {"id", "new"}, {"checked", true}}), "not_check_item");
  EXPECT_EQ(refused("set_enabled", {{"rid", rid}, {"id", "new"}, {"enabled", "no"}}), "invalid_argument");
  EXPECT_EQ(refused("popup", {{"rid", rid}}), "unhandled");

  // A window that belongs to no application has no menu bar to show.
  GtkWidget* plain = gtk_window_new();
  // The facility was started with another window, so the changed result shows that it asks the
  // services for the window at each call.
  services_.window = GTK_WINDOW(plain);
  EXPECT_EQ(refused("set_as_app_menu", {{"rid", rid}}), "no_application");
  services_.window = nullptr;
  EXPECT_EQ(refused("set_as_app_menu", {{"rid", rid}}), "no_window");
  gtk_window_destroy(GTK_WINDOW(plain));
}

}  // namespace
}  // namespace lumeno::facilities
