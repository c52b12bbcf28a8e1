#pragma once
// Whole-file replacement that a crash can never leave half-written.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace lumeno::atomic_store {

/// The name of the temporary file a write of `name` goes through: "." + name + ".tmp", beside it.
std::string temp_name_for(std::string_view name);

/// Replaces `name` inside the open folder `dir_fd` with `contents`: writes a fresh temporary
/// file (created 0600, never through a symbolic link), flushes it to the device, renames it over
/// the target, then flushes the folder. The target is either the previous version or the new
/// one, never a mixture. On failure the temporary file is removed and the target is untouched.
/// Fails with "store_io". The caller serialises writes to one folder.
Result<void> write_file_atomically(int dir_fd, std::string_view name, std::string_view contents);

/// As above, with the new contents given as consecutive parts, written in their order.
Result<void> write_file_atomically(int dir_fd, std::string_view name, std::span<const std::string_view> parts);

/// Flushes a directory's entries to the device, best effort: a rename is only durable once its
/// directory is flushed, but a failure here cannot undo the rename, so it is not reported.
void sync_dir(const std::filesystem::path& dir);

}  // namespace lumeno::atomic_store
