#pragma once
// Where the application keeps its files: the library files and the preferences file.

#include <filesystem>
#include <memory>

#include "platform/data_folder.h"
#include "shell/result.h"

namespace lumeno::platform {

/// The per-user application data directory (not created here). Fails with "store_no_dir" when
/// the user's data folder cannot be determined.
Result<std::filesystem::path> app_data_dir();

/// This process's claim on app_data_dir(), made on the first call and kept for the life of the
/// process: every later call gives the same folder. Once another process was found holding the
/// folder, every call fails with "store_locked"; other failures ("store_no_dir", "store_io") are
/// tried again on the next call. Blocking (it may create the folder).
Result<std::shared_ptr<const DataFolder>> app_data_folder();

}  // namespace lumeno::platform
