#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/data_folder.h"

namespace lumeno::platform {
namespace {

Error io_error(std::string_view step, int err) {
  return fail("store_io", std::string(step) + ": " + std::strerror(err));
}

/// mkdir -p with 0700 for every folder it makes: the folder holds the writer's drafts, and a
/// parent made on the way is as private. Existing folders (and links to them) are kept as found.
Result<void> make_dirs(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
  if (errno != ENOENT) return io_error("create data folder", errno);
  const std::filesystem::path parent = dir.parent_path();
  if (parent.empty() || parent == dir) return io_error("create data folder", ENOENT);
  if (auto made = make_dirs(parent); !made) return made;
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
  return io_error("create data folder", errno);
}

Result<std::filesystem::path> resolved(const std::filesystem::path& dir) {
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return io_error("resolve data folder", errno);
  std::filesystem::path path(real);
  std::free(real);
  return path;
}

}  // namespace

Result<std::shared_ptr<const DataFolder>> DataFolder::claim(const std::filesystem::path& dir) {
  if (auto made = make_dirs(dir); !made) return made.error();
  Result<std::filesystem::path> path = resolved(dir);
  if (!path) return path.error();
  // The resolved path holds no link; one swapped in since is refused, not followed.
  UniqueFd folder(::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return io_error("open data folder", errno);
  // Non-blocking, so a FIFO planted under the name cannot hold the open; it is refused below.
  UniqueFd lock(::openat(folder.get(), std::string(kLockFileName).c_str(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!lock.valid()) return io_error("open lock file", errno);
  struct stat st {};
  if (::fstat(lock.get(), &st) != 0) return io_error("inspect lock file", errno);
  if (!S_ISREG(st.st_mode)) return fail("store_io", "lock file is not a regular file");
  // flock belongs to the open file, not the process: a second claim in this process is refused
  // as another process's is, and only closing this descriptor (or the process ending) frees it.
  int locked;
  do {
    locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    if (errno == EWOULDBLOCK) return fail("store_locked");
    return io_error("lock data folder", errno);
  }
  return std::shared_ptr<const DataFolder>(new DataFolder(std::move(*path), std::move(folder), std::move(lock)));
}

}  // namespace lumeno::platform
