#pragma once
// "fs|write_file": an export written where the writer chose in the save dialog.

#include <functional>
#include <memory>

#include "facilities/fs_save_grants.h"
#include "shell/facility.h"

namespace lumeno::facilities {

/// Runs a task off the calling thread: the shell's blocking pool, or a test's stand-in.
using FsBlockingRunner = std::function<void(std::function<void()>)>;

/// The file-system facility: write_file {path, data} writes the base64 `data` as the whole file
/// at `path` (created or replaced, mode 0644) and replies null. Only a path `grants` holds (one
/// the save dialog returned in this run) is written. Refusals: "not_allowed" (any other path),
/// "invalid_argument" (a missing path, or data that is not base64), "write_failed". The other
/// granted operations (open, write) are never called by the interface and are not offered.
std::unique_ptr<shell::Facility> make_fs_facility(std::shared_ptr<const SaveGrants> grants,
                                                  FsBlockingRunner run = {});

}  // namespace lumeno::facilities
