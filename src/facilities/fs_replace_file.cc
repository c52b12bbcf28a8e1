#include "facilities/fs_replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "atomic_store/unique_fd.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;
using atomic_store::UniqueFd;

Error write_error(std::string_view step, int err) {
  return fail("write_failed", std::string(step) + ": " + std::strerror(err));
}

/// Unlinks the temporary file unless it was renamed into place.
class TempFile {
 public:
  TempFile(int dir_fd, std::string name, int fd) : dir_fd_(dir_fd), name_(std::move(name)), fd_(fd) {}
  ~TempFile() {
    if (!kept_ && fd_.valid()) ::unlinkat(dir_fd_, name_.c_str(), 0);
  }
  TempFile(TempFile&& other) noexcept
      : dir_fd_(other.dir_fd_), name_(std::move(other.name_)), fd_(std::move(other.fd_)), kept_(other.kept_) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }
  void keep() { kept_ = true; }

 private:
  int dir_fd_;
  std::string name_;
  UniqueFd fd_;
  bool kept_ = false;
};

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return write_error("write temporary file", errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

int fsync_retrying(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

// Opens the folder `dir` (absolute) one component at a time from the root, following no link
// on any step: a folder swapped for a link after the writer chose it is refused, not entered.
// Each step is a path handle, which needs only the right to pass through a folder, not to list
// it: a writer's folder may sit under parents they can only pass through (a 0711 home).
Result<UniqueFd> open_folder_without_links(const fs::path& dir) {
  constexpr int kStep = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  std::optional<UniqueFd> at;
  at.emplace(::open("/", kStep));
  if (!at->valid()) return write_error("open folder", errno);
  for (const fs::path& part : dir.relative_path()) {
    if (part.empty() || part == ".") continue;
    const int next = ::openat(at->get(), part.c_str(), kStep);
    if (next < 0) return write_error("open folder", errno);
    at.emplace(next);
  }
  return std::move(*at);
}

// Flushes the folder's entries, best effort as for the library files: a path handle cannot be
// flushed, and a folder the writer may write into but not list cannot be opened to flush it.
void sync_folder(int folder) {
  UniqueFd listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listed.valid()) fsync_retrying(listed.get());
}

// A fresh dot name beside the file, created exclusively and never through a link, so nothing
// planted there is written through.
Result<TempFile> create_temp_in(int dir_fd, const std::string& file_name) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = "." + file_name + "." + std::to_string(::getpid()) + "-" + std::to_string(::random());
    int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return TempFile(dir_fd, std::move(name), fd);
    if (errno != EEXIST) return write_error("create temporary file", errno);
  }
  return write_error("create temporary file", EEXIST);
}

}  // namespace

Result<void> replace_file(const fs::path& file, std::string_view bytes) {
  if (!file.is_absolute() || !file.has_filename()) return write_error("resolve path", EINVAL);
  // The folder is opened once; everything after happens relative to it.
  auto folder = open_folder_without_links(file.parent_path());
  if (!folder) return folder.error();
  const std::string name = file.filename().string();
  auto temp = create_temp_in(folder->get(), name);
  if (!temp) return temp.error();

  // The temporary file is made 0600; the export is an ordinary document.
  if (::fchmod(temp->fd(), kExportFileMode) != 0) return write_error("set mode", errno);
  if (auto written = write_all(temp->fd(), bytes); !written) return written;
  if (fsync_retrying(temp->fd()) != 0) return write_error("flush temporary file", errno);
  if (::renameat(folder->get(), temp->name().c_str(), folder->get(), name.c_str()) != 0) {
    return write_error("rename over file", errno);
  }
  temp->keep();
  sync_folder(folder->get());
  return {};
}

}  // namespace lumeno::facilities
