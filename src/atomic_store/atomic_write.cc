#include "atomic_store/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "atomic_store/unique_fd.h"

namespace lumeno::atomic_store {
namespace {

Error io_error(std::string_view step, int err) {
  return fail("store_io", std::string(step) + ": " + std::strerror(err));
}

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

int open_temp(int dir_fd, const std::string& temp) {
  return ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

/// Creates the temporary file afresh. A regular file already there is the remnant of a write
/// that died midway and is replaced; anything else (a link, a directory) was not made by us and
/// is refused rather than written through.
Result<UniqueFd> create_temp(int dir_fd, const std::string& temp) {
  UniqueFd first(open_temp(dir_fd, temp));
  if (first.valid()) return first;
  if (errno != EEXIST) return io_error("create temporary file", errno);
  struct stat st {};
  if (::fstatat(dir_fd, temp.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return io_error("inspect temporary file", errno);
  if (!S_ISREG(st.st_mode)) return fail("store_io", "temporary path is not a regular file");
  if (::unlinkat(dir_fd, temp.c_str(), 0) != 0) return io_error("remove stale temporary file", errno);
  UniqueFd second(open_temp(dir_fd, temp));
  if (!second.valid()) return io_error("create temporary file", errno);
  return second;
}

Result<void> write_all(int fd, std::string_view contents) {
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("write temporary file", errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> write_and_flush(int fd, std::span<const std::string_view> parts) {
  for (std::string_view part : parts) {
    if (auto written = write_all(fd, part); !written) return written;
  }
  if (fsync_retrying(fd) != 0) return io_error("flush temporary file", errno);
  return {};
}

/// Writes and flushes a new temporary file; removes it again when that fails, so a failed write
/// leaves nothing behind. A path refused by create_temp was not made here and stays as found.
Result<void> fill_temp(int dir_fd, const std::string& temp, std::span<const std::string_view> parts) {
  Result<UniqueFd> file = create_temp(dir_fd, temp);
  if (!file) return file.error();
  Result<void> filled = write_and_flush(file->get(), parts);
  if (!filled) ::unlinkat(dir_fd, temp.c_str(), 0);
  return filled;
}

}  // namespace

std::string temp_name_for(std::string_view name) { return "." + std::string(name) + ".tmp"; }

Result<void> write_file_atomically(int dir_fd, std::string_view name, std::string_view contents) {
  return write_file_atomically(dir_fd, name, std::span<const std::string_view>(&contents, 1));
}

Result<void> write_file_atomically(int dir_fd, std::string_view name, std::span<const std::string_view> parts) {
  const std::string temp = temp_name_for(name);
  const std::string target(name);
  Result<void> filled = fill_temp(dir_fd, temp, parts);
  if (!filled) return filled;
  if (::renameat(dir_fd, temp.c_str(), dir_fd, target.c_str()) != 0) {
    Error error = io_error("rename over library file", errno);
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return error;
  }
  // Best effort, as sync_dir: the rename is done and a failed flush cannot undo it.
  (void)fsync_retrying(dir_fd);
  return {};
}

void sync_dir(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  (void)fsync_retrying(fd.get());
}

}  // namespace lumeno::atomic_store
