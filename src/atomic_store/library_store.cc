#include "atomic_store/library_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "atomic_store/atomic_write.h"
#include "atomic_store/unique_fd.h"
#include "platform/utf8.h"
#include "shell/call.h"

namespace lumeno::atomic_store {

std::mutex STORE_WRITE_LOCK;

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

Error io_error(std::string_view step, int err) {
  return fail("store_io", std::string(step) + ": " + std::strerror(err));
}

/// The library file opened for reading, with what fstat said of it.
struct OpenedFile {
  UniqueFd fd;
  struct stat st;
};

/// Nothing when the file does not exist.
Result<std::optional<OpenedFile>> open_library_file(const platform::DataFolder& folder, std::string_view name) {
  // The file is opened inside the claimed folder and never through a symbolic link, as writes
  // do not write through one: a link planted in the data folder must not make us read, and hand
  // the page, a file elsewhere. Non-blocking, so a planted FIFO cannot hold the read; it is no
  // regular file.
  UniqueFd fd(::openat(folder.fd(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::optional<OpenedFile>();
    return io_error("open library file", errno);
  }
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return io_error("inspect library file", errno);
  if (!S_ISREG(st.st_mode)) return fail("store_io", "library file is not a regular file");
  return std::optional<OpenedFile>(OpenedFile{std::move(fd), st});
}

/// Every write replaces the file by a rename, so a new version is a new inode; the times and the
/// size also tell apart a version that reuses a freed inode, or a change made in place.
std::string stamp_of(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// A UTF-8 character is at most four bytes: at most three continue it.
constexpr std::size_t kMaxContinuation = 3;

/// How many of the bytes from `at` continue a character begun before it (at most three; more
/// is no UTF-8, which the check of the part refuses).
std::size_t continuation_at(std::string_view bytes, std::size_t at) {
  std::size_t n = 0;
  while (n < kMaxContinuation && at + n < bytes.size() && is_continuation(static_cast<unsigned char>(bytes[at + n]))) ++n;
  return n;
}

}  // namespace

Result<std::optional<std::string>> read_library_file(const platform::DataFolder& folder, std::string_view name) {
  Result<std::optional<OpenedFile>> opened = open_library_file(folder, name);
  if (!opened) return opened.error();
  if (!opened->has_value()) return std::optional<std::string>();
  const int fd = (*opened)->fd.get();
  std::string text;
  // Room for the whole file at once: grown by doubling, a large library left up to as much
  // again unused behind the text for as long as the reply held it.
  text.reserve(static_cast<std::size_t>((*opened)->st.st_size));
  char buffer[kReadChunk];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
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

Result<std::optional<LibraryFilePart>> read_library_file_part(const platform::DataFolder& folder, std::string_view name,
                                                              std::uint64_t index, std::size_t part_bytes,
                                                              const std::optional<std::string>& stamp) {
  Result<std::optional<OpenedFile>> opened = open_library_file(folder, name);
  if (!opened) return opened.error();
  if (!opened->has_value()) {
    if (stamp) return fail("store_changed", "library file is gone");
    if (index != 0) return fail(std::string(shell::kInvalidArgument), "part");
    return std::optional<LibraryFilePart>();
  }
  const OpenedFile& file = **opened;
  LibraryFilePart part;
  part.stamp = stamp_of(file.st);
  part.size = static_cast<std::uint64_t>(file.st.st_size);
  part.count = part.size == 0 ? 1 : (part.size + part_bytes - 1) / part_bytes;
  if (stamp && *stamp != part.stamp) return fail("store_changed", "library file was replaced");
  if (index >= part.count) return fail(std::string(shell::kInvalidArgument), "part");
  // The part's nominal bytes and the few after them that may finish its last character.
  const std::uint64_t low = index * part_bytes;
  const std::uint64_t high = std::min<std::uint64_t>(part.size, low + part_bytes);
  const std::uint64_t read_end = std::min<std::uint64_t>(part.size, high + kMaxContinuation);
  std::string bytes(static_cast<std::size_t>(read_end - low), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::pread(file.fd.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(low + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return io_error("read library file", errno);
    }
    // Shorter than its size said: someone cut the file in place.
    if (n == 0) return fail("store_changed", "library file shrank");
    got += static_cast<std::size_t>(n);
  }
  // The character the nominal start falls inside belongs to the part before; the one the
  // nominal end falls inside, to this one.
  const std::size_t begin = low == 0 ? 0 : continuation_at(bytes, 0);
  const std::size_t nominal_end = static_cast<std::size_t>(high - low);
  const std::size_t end = nominal_end + continuation_at(bytes, nominal_end);
  part.text = bytes.substr(begin, end - begin);
  if (!platform::is_valid_utf8(part.text)) return fail("store_io", "library file is not UTF-8");
  return std::optional<LibraryFilePart>(std::move(part));
}

Result<void> write_library_file(const platform::DataFolder& folder, std::string_view name, std::string_view contents) {
  return write_library_file(folder, name, std::span<const std::string_view>(&contents, 1));
}

Result<void> write_library_file(const platform::DataFolder& folder, std::string_view name,
                                std::span<const std::string_view> parts) {
  std::lock_guard lock(STORE_WRITE_LOCK);
  return write_file_atomically(folder.fd(), name, parts);
}

}  // namespace lumeno::atomic_store
