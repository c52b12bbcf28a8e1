#pragma once
// The library files in the store directory: whole-file reads and durable whole-file writes.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace lumeno::atomic_store {

/// Held for the whole of every library write, across every file, from creating the directory to
/// flushing it, so two writes never interleave. Reads never take it.
extern std::mutex STORE_WRITE_LOCK;

/// The file's whole text, or nothing when it (or the directory) does not exist. Fails with
/// "store_io" on any other error and on bytes that are not valid UTF-8. Blocking.
Result<std::optional<std::string>> read_library_file(const std::filesystem::path& dir, std::string_view name);

/// Creates the directory (and missing parents) 0700 if needed, then replaces the file atomically
/// and durably under STORE_WRITE_LOCK. Fails with "store_io". Blocking.
Result<void> write_library_file(const std::filesystem::path& dir, std::string_view name, std::string_view contents);

}  // namespace lumeno::atomic_store
