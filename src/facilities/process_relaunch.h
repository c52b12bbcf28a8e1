#pragma once
// Starting the application afresh in place of this process. A macOS port adds a file of its
// own behind these two functions.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.h"

namespace lumeno::facilities {

/// The executable this process started from, read on the first call; the facilities call it at
/// start, before an update can replace the file. Empty when the system does not tell.
const std::optional<std::filesystem::path>& running_executable();

/// Replaces this process with `executable` started with `args` (after its own name). First the
/// process gives up its single-instance name on the session bus and waits until the bus has
/// released it, so the new image registers as the one instance instead of handing over to a
/// process that is about to vanish. Returns only when the start failed ("restart_failed"),
/// after taking the name back.
Error relaunch(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace lumeno::facilities
