#pragma once
// "store|...": small JSON key-value files for the page (the preferences file).

#include <memory>

#include "platform/data_folder.h"
#include "shell/facility.h"

namespace lumeno::facilities {

/// The key-value store facility. A store is loaded by relative name ({path, defaults?} -> rid)
/// and then read and changed in memory by rid (get -> {exists, value}, set, has, delete, clear,
/// reset, keys, values, entries, length); it reaches its file only on save and reload. Files
/// live in the folder `data_dir()` gives (this process's claimed data folder by default); a load
/// without it fails with its code ("store_locked" while another session holds the folder).
std::unique_ptr<shell::Facility> make_store_facility(platform::DataFolderSource data_dir = {});

}  // namespace lumeno::facilities
