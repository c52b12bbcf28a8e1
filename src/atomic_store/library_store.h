#pragma once
// The library files in the claimed data folder: whole-file reads and durable whole-file writes.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/data_folder.h"
#include "shell/result.h"

namespace lumeno::atomic_store {

/// Held for the whole of every library write, across every file, from creating the temporary
/// file to flushing the folder, so two writes never interleave. Reads never take it.
extern std::mutex STORE_WRITE_LOCK;

/// The file's whole text, or nothing when it does not exist. Fails with "store_io" on any other
/// error (a link or anything but a regular file under the name) and on bytes that are not valid
/// UTF-8. Blocking.
Result<std::optional<std::string>> read_library_file(const platform::DataFolder& folder, std::string_view name);

/// One part of a library file's text, for reading a large file a part at a time.
struct LibraryFilePart {
  std::string text;
  std::uint64_t size = 0;
  /// How many parts the whole file is read in (one for an empty file).
  std::uint64_t count = 0;
  /// Names this version of the file; a file replaced or changed since has another stamp.
  std::string stamp;
};

/// Part `index` of the file cut into parts of about `part_bytes` (at least 4): the bytes from
/// the first character that begins at or after index × part_bytes to the first that begins at
/// or after the next such offset. So each part is whole characters, the parts join to the whole
/// file, and they can be asked for in any order, several at once. Part 0 is asked for without a
/// stamp; every other one with the stamp part 0 gave, and fails with "store_changed" when the
/// file now there is another version (replaced, changed or gone), so parts of two files are
/// never joined. Nothing when the file does not exist and no stamp was given. Fails with
/// "store_io" as read_library_file does, and with "invalid_argument" for a part past the last.
/// Blocking.
Result<std::optional<LibraryFilePart>> read_library_file_part(const platform::DataFolder& folder, std::string_view name,
                                                              std::uint64_t index, std::size_t part_bytes,
                                                              const std::optional<std::string>& stamp);

/// Replaces the file atomically and durably under STORE_WRITE_LOCK. Fails with "store_io".
/// Blocking.
Result<void> write_library_file(const platform::DataFolder& folder, std::string_view name, std::string_view contents);

/// As above, with the new contents given as consecutive parts.
Result<void> write_library_file(const platform::DataFolder& folder, std::string_view name,
                                std::span<const std::string_view> parts);

}  // namespace lumeno::atomic_store
