#pragma once
// The file-system scope of this run: the paths the writer chose in the save dialog. The page
// never names a writable place itself; the dialog facility adds the writer's choice here and
// the file-system facility writes only where this allows.

#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include "shell/result.h"

namespace lumeno::facilities {

/// Reads page text as a path the file-system scope can hold: absolute, without NUL, without a
/// ".." component (even one that would cancel out: the grant is for the path the dialog
/// returned, not for anything that happens to lead to it) and naming a file, not a directory.
/// The result is lexically normal (no "." components, no doubled separators). Fails with
/// "not_allowed".
Result<std::filesystem::path> save_path_from_text(std::string_view text);

/// The paths granted during this run. Thread-safe: the dialog grants on the main thread, while
/// a write may be checked from elsewhere. A grant lasts for the run, so the writer can export to
/// the same place again without being refused.
class SaveGrants {
 public:
  /// Grants a path the dialog returned; fails (granting nothing) when it is not a file path.
  Result<std::filesystem::path> grant(std::string_view chosen);

  /// The path to write when `requested` names exactly a granted path; "not_allowed" otherwise.
  Result<std::filesystem::path> check(std::string_view requested) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> granted_;
};

}  // namespace lumeno::facilities
