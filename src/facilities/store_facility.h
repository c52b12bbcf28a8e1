#pragma once
// "store|...": small JSON key-value files for the page (the preferences file).

#include <filesystem>
#include <functional>
#include <memory>

#include "shell/facility.h"
#include "shell/result.h"

namespace lumeno::facilities {

using DataDirFn = std::function<Result<std::filesystem::path>()>;

/// The key-value store facility. A store is loaded by relative name ({path, defaults?} -> rid)
/// and then read and changed in memory by rid (get -> {exists, value}, set, has, delete, clear,
/// reset, keys, values, entries, length); it reaches its file only on save and reload. Files
/// live under `data_dir()` (the application data directory by default).
std::unique_ptr<shell::Facility> make_store_facility(DataDirFn data_dir = {});

}  // namespace lumeno::facilities
