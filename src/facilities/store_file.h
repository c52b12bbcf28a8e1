#pragma once
// The key-value store's files: where a store name points, and reading and writing one JSON
// object per file. Pure file work, safe on the blocking pool.

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace lumeno::facilities {

/// Resolves a store name relative to `dir`. Fails with "invalid_path" for an empty or absolute
/// name, or one with a ".." component: the page names a file in the data directory, nothing else.
Result<std::filesystem::path> resolve_store_path(const std::filesystem::path& dir, std::string_view name);

/// Reads a store file. A missing file, or one that does not hold a JSON object (damaged by a
/// crash, say), reads as an empty store, so the next save repairs it. Fails with
/// "store_read_failed" when the file exists but cannot be read.
Result<nlohmann::json> read_store_file(const std::filesystem::path& file);

/// The file text: the object with two-space indentation.
std::string store_text(const nlohmann::json& object);

/// Writes `text` to `file` whole: a 0600 temporary file beside it (never following a link),
/// synced, renamed over the file, then the directory synced. Missing directories are made
/// with mode 0700. Fails with "store_write_failed".
Result<void> write_store_file(const std::filesystem::path& file, const std::string& text);

}  // namespace lumeno::facilities
