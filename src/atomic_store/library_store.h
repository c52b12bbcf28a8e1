#pragma once
// The library files in the store directory: whole-file reads and durable whole-file writes.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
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

/// One part of a library file's text, for reading a large file a part at a time.
struct LibraryFileSlice {
  /// Whole UTF-8 characters only: a character the byte limit would split is left to the next part.
  std::string text;
  /// The byte offset just past `text`; equal to `size` once the end is reached.
  std::uint64_t next = 0;
  std::uint64_t size = 0;
  /// Names this version of the file; a file replaced or changed since has another stamp.
  std::string stamp;
};

/// Reads at most `max_bytes` (at least 4) from byte `from` of the file. The first part is asked
/// for with `from` 0 and no stamp; each later one with the stamp the first gave, and fails with
/// "store_changed" when the file now there is another version (replaced, changed or gone), so
/// parts of two files are never joined. Nothing when the file does not exist and no stamp was
/// given. Fails with "store_io" as read_library_file does (an offset inside a character reads as
/// text that is not UTF-8), and with "invalid_argument" for an offset past the end. Blocking.
Result<std::optional<LibraryFileSlice>> read_library_file_slice(const std::filesystem::path& dir, std::string_view name,
                                                                std::uint64_t from, std::size_t max_bytes,
                                                                const std::optional<std::string>& stamp);

/// Creates the directory (and missing parents) 0700 if needed, then replaces the file atomically
/// and durably under STORE_WRITE_LOCK. Fails with "store_io". Blocking.
Result<void> write_library_file(const std::filesystem::path& dir, std::string_view name, std::string_view contents);

/// As above, with the new contents given as consecutive parts.
Result<void> write_library_file(const std::filesystem::path& dir, std::string_view name,
                                std::span<const std::string_view> parts);

}  // namespace lumeno::atomic_store
