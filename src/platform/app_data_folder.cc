#include <mutex>
#include <optional>

#include "platform/data_dir.h"

namespace lumeno::platform {

Result<std::shared_ptr<const DataFolder>> app_data_folder() {
  static std::mutex mutex;
  static std::shared_ptr<const DataFolder> claimed;
  static std::optional<Error> refused;
  std::lock_guard lock(mutex);
  if (claimed) return claimed;
  if (refused) return *refused;
  Result<std::filesystem::path> dir = app_data_dir();
  if (!dir) return dir.error();
  Result<std::shared_ptr<const DataFolder>> folder = DataFolder::claim(*dir);
  if (folder) {
    claimed = *folder;
  } else if (folder.error().code == "store_locked") {
    // The page was told the library is open elsewhere; it stays so for this process, which
    // never read the library and so must never write it, even after the other one ends.
    refused = folder.error();
  }
  return folder;
}

}  // namespace lumeno::platform
