/*
 * Checks two parsers: one turns accelerator notation into GTK accelerator names, the other turns a
 * JSON menu description into a tree of nodes. The helpers item and submenu build valid nodes, so a
 * case shows only what it adds or breaks. Accelerators are tested alone and then as fields of menu
 * items, where a bad one is reported with the menu's error code, not the accelerator's. A
 * description is taken whole or refused whole.
 */
#include "facilities/menu_model.h"

#include <gtest/gtest.h>

namespace lumeno::facilities::menu {
namespace {

using nlohmann::json;

TEST(MenuAccelerator, ReadsTheShellNotation) {
  struct Case {
    const char* notation;
    const char* gtk;
  };
  // The expected names show the rules: modifiers are read without regard to case, Shift comes out
  // before Control whatever order was written, and letters become lower case even with Shift. Keys
  // take their GDK names, so PageDown becomes Page_Down. The plus key has to be spelled Plus,
  // because the sign itself separates the parts.
  const Case cases[] = {
      {"CmdOrCtrl+N", "<Control>n"},
      {"CmdOrCtrl+Shift+N", "<Shift><Control>n"},
      {"CommandOrControl+shift+h", "<Shift><Control>h"},
      {"CmdOrCtrl+\\", "<Control>backslash"},
      {"CmdOrCtrl+0", "<Control>0"},
      {"Alt+F4", "<Alt>F4"},
      {"Ctrl+PageDown", "<Control>Page_Down"},
      {"Super+Plus", "<Super>plus"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_accelerator(c.notation);
    // ASSERT ends the test here, since the next line reads through parsed.
    ASSERT_TRUE(parsed) << c.notation;
    EXPECT_EQ(parsed->gtk_name(), c.gtk) << c.notation;
  }
}

TEST(MenuAccelerator, RefusesWhatItCannotRead) {
  for (const char* notation :
       {"", "CmdOrCtrl+", "CmdOrCtrl++", "Hyper+N", "CmdOrCtrl+NN", "CmdOrCtrl+F25", "CmdOrCtrl+é"}) {
    auto parsed = parse_accelerator(notation);
    ASSERT_FALSE(parsed) << notation;
    EXPECT_EQ(parsed.error().code, "invalid_accelerator");
  }
}

// Builds a valid item. update overwrites keys that are already there, so extra can add a field
// such as accelerator or replace a default, as {"enabled", false} does.
json item(const char* id, json extra = json::object()) {
  json node = {{"kind", "item"}, {"id", id}, {"text", "Text"}, {"enabled", true}};
  node.update(extra);
  return node;
}
json submenu(const char* text, json items) {
  // The id is derived from the text, so submenu("File", ...) gets the id menu:File. The case of an
  // id shared with a submenu relies on this.
  return {{"kind", "submenu"}, {"id", std::string("menu:") + text}, {"text", text}, {"items", std::move(items)}};
}

TEST(MenuDescription, ReadsEveryKindOfNode) {
  const json about = {
      {"name", "Lumeno"}, {"version", "1.0.0"}, {"credits", "c"}, {"comments", "m"}, {"websiteLabel", "desk.example"}};
  // A predefined node names its item in one of two forms: a plain string such as Separator, or an
  // object whose single key, About, holds the dialog's data.
  auto bar = parse_menu(json::array({submenu(
      "File",
      json::array({item("new", {{"accelerator", "CmdOrCtrl+N"}}), json{{"kind", "predefined"}, {"item", "Separator"}},
                   item("theme-dark", {{"checked", false}, {"enabled", false}}),
                   item("close-window", {{"accelerator", "CmdOrCtrl+W"}, {"hostShortcut", true}}),
                   submenu("Export", json::array({item("export-pdf")})),
                   json{{"kind", "predefined"}, {"item", {{"About", about}}}, {"text", "About Lumeno"}}}))}));
  ASSERT_TRUE(bar) << bar.error().detail;
  ASSERT_EQ(bar->size(), 1u);
  const auto& file = bar->front().items;
  ASSERT_EQ(file.size(), 6u);
  EXPECT_EQ(file[0].accelerator->gtk_name(), "<Control>n");
  EXPECT_FALSE(file[0].host_shortcut);
  EXPECT_EQ(file[1].predefined, Predefined::separator);
  // Compared with an optional that holds false, because an empty optional is unequal to it: an
  // unchecked item must not turn into one without a check state.
  EXPECT_EQ(file[2].checked, std::optional<bool>(false));
  EXPECT_FALSE(file[2].enabled);
  EXPECT_TRUE(file[3].host_shortcut);
  EXPECT_EQ(file[4].items.front().id, "export-pdf");
  EXPECT_EQ(file[5].predefined, Predefined::about);
  EXPECT_EQ(file[5].about->website_label, "desk.example");
  EXPECT_EQ(file[5].text, "About Lumeno");
}

TEST(MenuDescription, RefusesBrokenDescriptionsWhole) {
  // The explicit length keeps the bytes after the NUL; built from the literal alone, the string
  // would end at A.
  const std::string nul_text("A\0B", 3);
  struct Case {
    const char* why;
    json items;
  };
  // Each row spoils one thing, and why names it when the row fails. Shift+N cannot be a host
  // shortcut because it is how a capital N is typed, although it is a readable accelerator.
  const Case cases[] = {
      {"not a list", json::object()},
      {"an item at the top", json::array({item("new")})},
      {"unknown kind", json::array({submenu("File", json::array({{{"kind", "radio"}}}))})},
      {"unknown key", json::array({submenu("File", json::array({item("new", {{"icon", "x"}})}))})},
      {"enabled missing",
       json::array({submenu("File", json::array({{{"kind", "item"}, {"id", "new"}, {"text", "New"}}}))})},
      {"checked not a flag", json::array({submenu("File", json::array({item("new", {{"checked", "yes"}})}))})},
      {"duplicate id", json::array({submenu("File", json::array({item("new"), item("new")}))})},
      {"id shared with a submenu", json::array({submenu("File", json::array({item("menu:File")}))})},
      {"empty id", json::array({submenu("File", json::array({item("")}))})},
      {"text with NUL", json::array({submenu("File", json::array({item("new", {{"text", nul_text}})}))})},
      {"text too long", json::array({submenu("File", json::array({item("new", {{"text", std::string(300, 'x')}})}))})},
      {"bad accelerator", json::array({submenu("File", json::array({item("new", {{"accelerator", "Hyper+N"}})}))})},
      {"host key without accelerator",
       json::array({submenu("File", json::array({item("new", {{"hostShortcut", true}})}))})},
      {"host key that types",
       json::array(
           {submenu("File", json::array({item("new", {{"accelerator", "Shift+N"}, {"hostShortcut", true}})}))})},
      {"unknown predefined",
       json::array({submenu("File", json::array({{{"kind", "predefined"}, {"item", "Print"}}}))})},
      {"About missing a field",
       json::array({submenu("File", json::array({{{"kind", "predefined"}, {"item", {{"About", {{"name", "L"}}}}}}}))})},
  };
  for (const Case& c : cases) {
    auto bar = parse_menu(c.items);
    ASSERT_FALSE(bar) << c.why;
    EXPECT_EQ(bar.error().code, "invalid_menu") << c.why;
  }
}

TEST(MenuDescription, RefusesTooDeepOrTooLarge) {
  json deep = json::array({item("leaf")});
  // The leaf ends up inside kMaxMenuDepth submenus, so the path to it has kMaxMenuDepth + 1 nodes.
  // The number in each name keeps the derived ids distinct, so that a duplicate id cannot be the
  // cause of the refusal.
  for (std::size_t i = 0; i < kMaxMenuDepth; ++i)
    deep = json::array({submenu(("level" + std::to_string(i)).c_str(), deep)});
  EXPECT_FALSE(parse_menu(deep));

  json many = json::array();
  // With the File submenu around them, these items make kMaxMenuNodes + 1 nodes. Their ids differ
  // for the same reason as above.
  for (std::size_t i = 0; i < kMaxMenuNodes; ++i) many.push_back(item(("i" + std::to_string(i)).c_str()));
  EXPECT_FALSE(parse_menu(json::array({submenu("File", many)})));
}

}  // namespace
}  // namespace lumeno::facilities::menu
