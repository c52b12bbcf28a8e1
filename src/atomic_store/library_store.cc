#include "atomic_store/library_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "atomic_store/atomic_write.h"
#include "atomic_store/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::atomic_store {

std::mutex STORE_WRITE_LOCK;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

Error io_error(std::string_view step, int err) {
  return fail("store_io", std::string(step) + ": " + std::strerror(err));
}

/// mkdir -p with 0700 for every directory it makes: the store holds the writer's drafts, and a
/// parent made on the way is as private as the store itself. Existing directories keep their mode.
Result<void> ensure_dir(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
  if (errno != ENOENT) return io_error("create store directory", errno);
  const std::filesystem::path parent = dir.parent_path();
  if (parent.empty() || parent == dir) return io_error("create store directory", ENOENT);
  if (auto made = ensure_dir(parent); !made) return made;
  if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) return {};
  return io_error("create store directory", errno);
}

}  // namespace

Result<std::optional<std::string>> read_library_file(const std::filesystem::path& dir, std::string_view name) {
  // Neither the store directory nor the file is followed through a symbolic link, as writes do
  // not: a link planted in the data folder must not make us read, and hand the page, a file
  // elsewhere. Non-blocking, so a planted FIFO cannot hold the read; it is no regular file.
  UniqueFd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir_fd.valid()) {
    if (errno == ENOENT) return std::optional<std::string>();
    return io_error("open store directory", errno);
  }
  UniqueFd fd(::openat(dir_fd.get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<std::string>();
    return io_error("open library file", errno);
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return io_error("inspect library file", errno);
  if (!S_ISREG(st.st_mode)) return fail("store_io", "library file is not a regular file");
  std::string text;
  char buffer[kReadChunk];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("read library file", errno);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (!platform::is_valid_utf8(text)) return fail("store_io", "library file is not UTF-8");
  return std::optional<std::string>(std::move(text));
}

Result<void> write_library_file(const std::filesystem::path& dir, std::string_view name, std::string_view contents) {
  std::lock_guard lock(STORE_WRITE_LOCK);
  if (auto made = ensure_dir(dir); !made) return made;
  return write_file_atomically(dir, name, contents);
}

}  // namespace lumeno::atomic_store
