#pragma once
// Where the application keeps its files: the library files and the preferences file.

#include <filesystem>

#include "shell/result.h"

namespace lumeno::platform {

/// The per-user application data directory (not created here). Fails with "store_no_dir" when
/// the user's data folder cannot be determined.
Result<std::filesystem::path> app_data_dir();

}  // namespace lumeno::platform
