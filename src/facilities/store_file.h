#pragma once
// The key-value store's files: where a store name points inside the data folder, and reading
// and writing one JSON object per file there. Pure file work, safe on the blocking pool.

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/data_folder.h"
#include "shell/result.h"

namespace lumeno::facilities {

/// The store name as a path relative to the data folder, "." parts dropped. Fails with
/// "invalid_path" for an empty or absolute name, one with a ".." component, or one that names
/// the folder itself: the page names a file in the data folder, nothing else.
Result<std::filesystem::path> resolve_store_path(std::string_view name);

/// Reads the store file at `relative` inside the folder. A missing file, or one that does not
/// hold a JSON object (damaged by a crash, say), reads as an empty store, so the next save
/// repairs it. Nothing under the folder is followed through a link. Fails with
/// "store_read_failed" when the file exists but cannot be read.
Result<nlohmann::json> read_store_file(const platform::DataFolder& folder, const std::filesystem::path& relative);

/// The file text: the object with two-space indentation.
std::string store_text(const nlohmann::json& object);

/// Writes `text` to the store file at `relative` inside the folder whole: a 0600 temporary file
/// beside it (never through a link), synced, renamed over the file, then its folder synced.
/// Missing folders under the data folder are made with mode 0700; none is entered through a
/// link. Fails with "store_write_failed".
Result<void> write_store_file(const platform::DataFolder& folder, const std::filesystem::path& relative,
                              const std::string& text);

}  // namespace lumeno::facilities
