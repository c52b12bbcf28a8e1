/*
 * Reads and writes a store's JSON file below the data folder. resolve_store_path first reduces a
 * name to a plain relative path, which the read and write functions expect. Both walk to the
 * file's folder through open descriptors and then work relative to it. A write fills a temporary
 * file beside the target and renames it over, so a reader finds either the old text or the new,
 * never a part.
 */
#include "facilities/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include "atomic_store/unique_fd.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;
using atomic_store::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

/// The folder holding `relative`, opened step by step from the data folder and never through a
/// link. With `make`, missing folders are created 0700 on the way; without it a missing one
/// gives an invalid descriptor.
Result<UniqueFd> open_parent(const platform::DataFolder& folder, const fs::path& relative, bool make,
                             std::string_view failure) {
  std::optional<UniqueFd> at;
  at.emplace(::openat(folder.fd(), ".", kFolderFlags));
  if (!at->valid()) return fail(std::string(failure), "open folder");
  // For "a/b/c.json" this steps into a, then b; for "c.json" the parent is empty and the data
  // folder itself is the result.
  for (const fs::path& part : relative.parent_path()) {
    int next = ::openat(at->get(), part.c_str(), kFolderFlags);
    if (next < 0 && errno == ENOENT && make) {
      // EEXIST is accepted because someone else may create the folder between the two calls; the
      // second open still refuses a link.
      if (::mkdirat(at->get(), part.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::string(failure), "mkdir");
      next = ::openat(at->get(), part.c_str(), kFolderFlags);
    }
    if (next < 0) {
      if (errno == ENOENT && !make) return UniqueFd(-1);
      return fail(std::string(failure), "open folder");
    }
    // The old descriptor is replaced only now, since the open above was relative to it.
    at.emplace(next);
  }
  return std::move(*at);
}

// A write may take only part of the text, so the loop goes on from where it stopped. Zero bytes
// count as failure, which keeps it from spinning.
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

Result<fs::path> resolve_store_path(std::string_view name) {
  // The system calls end a name at a NUL, so one inside would silently shorten the path.
  if (name.empty() || name.find('\0') != std::string_view::npos) return fail("invalid_path", "empty");
  fs::path given(name);
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) {
    return fail("invalid_path", "absolute");
  }
  fs::path out;
  for (const auto& part : given) {
    if (part == "..") return fail("invalid_path", "parent component");
    // "./a//b.json" becomes "a/b.json", so different spellings lead to the same path, which the
    // facility uses as its key for open stores.
    if (part.empty() || part == ".") continue;
    out /= part;
  }
  if (out.empty()) return fail("invalid_path", "names the directory");
  return out;
}

Result<nlohmann::json> read_store_file(const platform::DataFolder& folder, const fs::path& relative) {
  // Neither the file nor a folder under the data folder is followed through a symbolic link, as
  // writes do not: a link planted there must not make us read a file elsewhere. Non-blocking,
  // so a planted FIFO cannot hold the read; it is no regular file.
  Result<UniqueFd> dir = open_parent(folder, relative, false, "store_read_failed");
  if (!dir) return dir.error();
  if (!dir->valid()) return nlohmann::json::object();
  UniqueFd fd(::openat(dir->get(), relative.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    // A file not yet saved reads as an empty store, leaving just the defaults.
    if (errno == ENOENT) return nlohmann::json::object();
    return fail("store_read_failed", "open");
  }
  struct stat st{};
  // Checks the descriptor already opened, so the file examined is the one that is read.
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
  // Text that does not parse gives a discarded value instead of an exception; like an array or a
  // number, it is no object and reads as an empty store.
  auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return nlohmann::json::object();
  return parsed;
}

std::string store_text(const nlohmann::json& object) {
  // Invalid UTF-8 in a string is written as the replacement character; the default handler would
  // throw.
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<void> write_store_file(const platform::DataFolder& folder, const fs::path& relative, const std::string& text) {
  Result<UniqueFd> dir = open_parent(folder, relative, true, "store_write_failed");
  if (!dir) return dir.error();
  const std::string name = relative.filename().string();
  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep parallel writes apart, as in ".prefs.json.tmp-812-0".
  const std::string temp = "." + name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  UniqueFd fd(::openat(dir->get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return fail("store_write_failed", "open temp");
  // Synced before the rename, or a crash could leave the final name on incomplete contents.
  const bool written = write_all(fd.get(), text) && ::fsync(fd.get()) == 0;
  // close comes first in the test so that it runs even after a failed write, and its own error
  // counts too.
  if (!fd.close() || !written) {
    ::unlinkat(dir->get(), temp.c_str(), 0);
    return fail("store_write_failed", "write temp");
  }
  if (::renameat(dir->get(), temp.c_str(), dir->get(), name.c_str()) != 0) {
    ::unlinkat(dir->get(), temp.c_str(), 0);
    return fail("store_write_failed", "rename");
  }
  // Syncing the folder makes the rename itself last through a crash.
  if (::fsync(dir->get()) != 0) return fail("store_write_failed", "sync dir");
  return {};
}

}  // namespace lumeno::facilities
