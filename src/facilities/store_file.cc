#include "facilities/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /// Closes now, reporting failure (a close can be where a write error surfaces).
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

Result<void> make_dirs(const fs::path& dir) {
  if (dir.empty()) return {};
  struct stat st{};
  if (::lstat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail("store_write_failed", "not a directory");
  }
  if (auto parent = make_dirs(dir.parent_path()); !parent) return parent;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail("store_write_failed", "mkdir");
  return {};
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Result<fs::path> resolve_store_path(const fs::path& dir, std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return fail("invalid_path", "empty");
  fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) {
    return fail("invalid_path", "absolute");
  }
  fs::path out = dir;
  for (const auto& part : relative) {
    if (part == "..") return fail("invalid_path", "parent component");
    if (part.empty() || part == ".") continue;
    out /= part;
  }
  if (out == dir) return fail("invalid_path", "names the directory");
  return out;
}

Result<nlohmann::json> read_store_file(const fs::path& file) {
  // Neither the file nor its folder is followed through a symbolic link, as writes do not: a
  // link planted in the data folder must not make us read a file elsewhere. Non-blocking, so a
  // planted FIFO cannot hold the read; it is no regular file.
  Fd dir(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.get() < 0) {
    if (errno == ENOENT) return nlohmann::json::object();
    return fail("store_read_failed", "open folder");
  }
  Fd fd(::openat(dir.get(), file.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return nlohmann::json::object();
    return fail("store_read_failed", "open");
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail("store_read_failed", "not a regular file");
  std::string text;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("store_read_failed", "read");
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return nlohmann::json::object();
  return parsed;
}

std::string store_text(const nlohmann::json& object) {
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<void> write_store_file(const fs::path& file, const std::string& text) {
  const fs::path dir = file.parent_path();
  if (auto made = make_dirs(dir); !made) return made;
  static std::atomic<unsigned> counter{0};
  fs::path temp = dir / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                         std::to_string(counter++));
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail("store_write_failed", "open temp");
  if (!write_all(fd.get(), text) || ::fsync(fd.get()) != 0 || !fd.close()) {
    ::unlink(temp.c_str());
    return fail("store_write_failed", "write temp");
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return fail("store_write_failed", "rename");
  }
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() < 0 || ::fsync(dir_fd.get()) != 0) return fail("store_write_failed", "sync dir");
  return {};
}

}  // namespace lumeno::facilities
