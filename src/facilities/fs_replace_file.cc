#include "facilities/fs_replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atomic_store/atomic_write.h"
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
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~TempFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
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

}  // namespace

Result<void> replace_file(const fs::path& file, std::string_view bytes) {
  const fs::path dir = file.parent_path();
  // A dot name of its own keeps the half-written file out of sight and apart from any other
  // export to the same folder; mkostemp creates it exclusively, so a planted link fails.
  std::string pattern = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return write_error("create temporary file", errno);
  TempFile temp(pattern, fd);

  // mkostemp makes the file 0600; the export is an ordinary document.
  if (::fchmod(temp.fd(), kExportFileMode) != 0) return write_error("set mode", errno);
  if (auto written = write_all(temp.fd(), bytes); !written) return written;
  if (fsync_retrying(temp.fd()) != 0) return write_error("flush temporary file", errno);
  if (::rename(temp.path().c_str(), file.c_str()) != 0) return write_error("rename over file", errno);
  temp.keep();
  atomic_store::sync_dir(dir);
  return {};
}

}  // namespace lumeno::facilities
