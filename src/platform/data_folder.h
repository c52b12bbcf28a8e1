#pragma once
// The application data folder as this process holds it: its path resolved once, the folder
// kept open so everything inside is opened relative to it, and an exclusive lock that makes this
// process the folder's only writer.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/unique_fd.h"
#include "shell/result.h"

namespace lumeno::platform {

/// The lock file inside the data folder. Its lock, not its content, says who writes the folder.
inline constexpr std::string_view kLockFileName = "lumeno.lock";

class DataFolder {
 public:
  /// Makes `dir` (with missing parents, 0700) when it is missing, resolves every link on its path
  /// (a writer may have moved the folder to another disk and left a link), opens it and takes the
  /// exclusive lock of its lock file (created 0600, never through a link). The lock lasts as long
  /// as the returned folder, and the kernel drops it when the process ends, however it ends.
  /// Fails with "store_locked" while another holder (another process, or another claim in this
  /// one) has the lock, and with "store_io" when the folder cannot be made, resolved or opened.
  static Result<std::shared_ptr<const DataFolder>> claim(const std::filesystem::path& dir);

  /// The folder's path with every link resolved, as it was when claimed.
  const std::filesystem::path& path() const { return path_; }
  /// The open folder: files inside are opened relative to it and never through a link, so a
  /// link planted inside is refused while the folder itself may have been reached through one.
  int fd() const { return dir_.get(); }

 private:
  DataFolder(std::filesystem::path path, UniqueFd dir, UniqueFd lock)
      : path_(std::move(path)), dir_(std::move(dir)), lock_(std::move(lock)) {}

  std::filesystem::path path_;
  UniqueFd dir_;
  /// Held, never read: closing it is what lets go of the folder.
  UniqueFd lock_;
};

/// Where the library and preference files are: the claimed data folder, or why there is none.
using DataFolderSource = std::function<Result<std::shared_ptr<const DataFolder>>()>;

}  // namespace lumeno::platform
