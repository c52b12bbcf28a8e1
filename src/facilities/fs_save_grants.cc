/*
 * Maps each chosen path to the same file name under its link-resolved folder. grant and check both
 * normalise through save_path_from_text, so "/a/./x" and "/a/x" meet at one key.
 */
#include "facilities/fs_save_grants.h"

#include <string>

namespace lumeno::facilities {

namespace fs = std::filesystem;

Result<fs::path> save_path_from_text(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return fail("not_allowed", "empty or NUL");
  const fs::path raw{std::string(text)};
  if (!raw.is_absolute()) return fail("not_allowed", "relative");
  for (const fs::path& part : raw) {
    if (part == "..") return fail("not_allowed", "parent component");
  }
  // Normalising has to follow the ".." test, as it would fold "/a/../x" into "/x" and hide the
  // component.
  fs::path normal = raw.lexically_normal();
  if (!normal.has_filename()) return fail("not_allowed", "names a directory");
  return normal;
}

Result<fs::path> SaveGrants::grant(std::string_view chosen) {
  auto path = save_path_from_text(chosen);
  if (!path) return path;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(path->parent_path(), ec);
  if (ec) return fail("not_allowed", "folder cannot be resolved");
  std::lock_guard lock(mutex_);
  // Granting the same path again replaces the stored folder with the one it resolves to now.
  granted_.insert_or_assign(*path, folder / path->filename());
  return path;
}

Result<fs::path> SaveGrants::check(std::string_view requested) const {
  auto path = save_path_from_text(requested);
  if (!path) return path;
  std::lock_guard lock(mutex_);
  auto it = granted_.find(*path);
  if (it == granted_.end()) return fail("not_allowed", "not chosen in the save dialog");
  return it->second;
}

}  // namespace lumeno::facilities
