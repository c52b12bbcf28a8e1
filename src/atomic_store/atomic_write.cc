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

int open_temp(const std::filesystem::path& temp) {
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

/// Creates the temporary file afresh. A regular file already there is the remnant of a write
/// that died midway and is replaced; anything else (a link, a directory) was not made by us and
/// is refused rather than written through.
Result<UniqueFd> create_temp(const std::filesystem::path& temp) {
  UniqueFd first(open_temp(temp));
  if (first.valid()) return first;
  if (errno != EEXIST) return io_error("create temporary file", errno);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) != 0) return io_error("inspect temporary file", errno);
  if (!S_ISREG(st.st_mode)) return fail("store_io", "temporary path is not a regular file");
  if (::unlink(temp.c_str()) != 0) return io_error("remove stale temporary file", errno);
  UniqueFd second(open_temp(temp));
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
Result<void> fill_temp(const std::filesystem::path& temp, std::span<const std::string_view> parts) {
  Result<UniqueFd> file = create_temp(temp);
  if (!file) return file.error();
  Result<void> filled = write_and_flush(file->get(), parts);
  if (!filled) ::unlink(temp.c_str());
  return filled;
}

}  // namespace

std::filesystem::path temp_path_for(const std::filesystem::path& dir, std::string_view name) {
  return dir / ("." + std::string(name) + ".tmp");
}

Result<void> write_file_atomically(const std::filesystem::path& dir, std::string_view name, std::string_view contents) {
  return write_file_atomically(dir, name, std::span<const std::string_view>(&contents, 1));
}

Result<void> write_file_atomically(const std::filesystem::path& dir, std::string_view name,
                                   std::span<const std::string_view> parts) {
  const std::filesystem::path temp = temp_path_for(dir, name);
  const std::filesystem::path target = dir / std::string(name);
  Result<void> filled = fill_temp(temp, parts);
  if (!filled) return filled;
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error error = io_error("rename over library file", errno);
    ::unlink(temp.c_str());
    return error;
  }
  sync_dir(dir);
  return {};
}

void sync_dir(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  (void)fsync_retrying(fd.get());
}

}  // namespace lumeno::atomic_store
