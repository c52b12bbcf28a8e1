#pragma once
// "menu|...": the application's menu bar, built whole from the page's description and then
// changed in place item by item.

#include <memory>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The menu facility. Operations:
/// - new {items}: checks the description (see menu_model.h) and builds it; answers its handle.
/// - set_as_app_menu {rid}: shows the menu as the window's menu bar, its actions under "menu."
///   and its host keys on the window, in place of the menu shown before.
/// - items {rid, id?}: the entries [{id, kind}] of the bar or of a submenu.
/// - text / is_enabled / is_checked {rid, id}; set_text {rid, id, text},
///   set_enabled {rid, id, enabled}, set_checked {rid, id, checked}.
/// A chosen custom item (by click, or by its host key) sends "menu-event" {rid, id}.
/// Rejections: invalid_argument, invalid_menu, unknown_menu, unknown_item, not_check_item,
/// no_window, no_application.
std::unique_ptr<shell::Facility> make_menu_facility();

}  // namespace lumeno::facilities
