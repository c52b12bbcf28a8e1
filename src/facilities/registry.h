#pragma once
// The shell's facilities in their registration order.

#include <memory>
#include <vector>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The page-callable facilities, in registration (and initialisation) order: key-value store,
/// process, HTTP, opener, dialogs, file system, deep links, updater, then the shell's core
/// facilities (window, web view, application information, paths, images, menus, tray).
/// The single-instance guard is the shell's own and is not in this list.
std::vector<std::unique_ptr<shell::Facility>> make_facilities();

}  // namespace lumeno::facilities
