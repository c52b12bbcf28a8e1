#pragma once
// The file-system scope of this run: the paths the writer chose in the save dialog. The page
// never names a writable place itself; the dialog facility adds the writer's choice here and
// the file-system facility writes only where this allows.

#include <filesystem>
#include <map>
#include <mutex>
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
  /// The folder is resolved now, links and all, while it is the folder the writer chose.
  Result<std::filesystem::path> grant(std::string_view chosen);

  /// The path to write when `requested` names exactly a granted path: the granted file in the
  /// folder as resolved at the grant, so the write can refuse any link met on the way later.
  /// "not_allowed" otherwise.
  Result<std::filesystem::path> check(std::string_view requested) const;

 private:
  mutable std::mutex mutex_;
  // The chosen path, as the page names it, to the path as resolved at the grant.
  std::map<std::filesystem::path, std::filesystem::path> granted_;
};

}  // namespace lumeno::facilities
