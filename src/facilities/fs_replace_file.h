#pragma once
// Replacing an exported file whole, so a failed export never leaves a half-written document
// where the writer's earlier one was.

#include <filesystem>
#include <string_view>

#include "shell/result.h"

namespace lumeno::facilities {

/// The mode of a written file: the writer's own document, readable by the other programs that
/// open it.
inline constexpr unsigned kExportFileMode = 0644;

/// Writes `bytes` to a fresh temporary file beside `file` (a unique name, created exclusively,
/// so nothing planted there is written through), sets its mode to 0644, flushes it to the
/// device, renames it over `file` and flushes the directory. A symbolic link at `file` is
/// replaced, never followed. On failure the temporary file is removed and `file` is as it was.
/// Fails with "write_failed". Blocking.
Result<void> replace_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace lumeno::facilities
