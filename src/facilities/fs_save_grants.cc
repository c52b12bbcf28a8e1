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
  fs::path normal = raw.lexically_normal();
  if (!normal.has_filename()) return fail("not_allowed", "names a directory");
  return normal;
}

Result<fs::path> SaveGrants::grant(std::string_view chosen) {
  auto path = save_path_from_text(chosen);
  if (!path) return path;
  std::lock_guard lock(mutex_);
  granted_.insert(*path);
  return path;
}

Result<fs::path> SaveGrants::check(std::string_view requested) const {
  auto path = save_path_from_text(requested);
  if (!path) return path;
  std::lock_guard lock(mutex_);
  if (!granted_.contains(*path)) return fail("not_allowed", "not chosen in the save dialog");
  return path;
}

}  // namespace lumeno::facilities
