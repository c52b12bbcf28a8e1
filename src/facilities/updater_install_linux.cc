/*
 * Installs an update package by replacing the executable on disk in one step. The package is
 * written to a hidden temporary file beside the target, given its mode, flushed and then renamed
 * over the target, so a failure before the rename takes effect leaves the old file in place. The
 * platform factory takes the running executable as the target, or returns an installer that
 * refuses each package when that path is not known.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <glib.h>

#include "atomic_store/atomic_write.h"
#include "atomic_store/unique_fd.h"
#include "facilities/process_relaunch.h"
#include "facilities/updater_install.h"

namespace lumeno::facilities {
namespace {

constexpr std::string_view kElfMagic = "\x7f" "ELF";
constexpr mode_t kExecutableMode = 0755;

Error install_failed(std::string detail) { return fail("install_failed", std::move(detail)); }

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return install_failed("write");
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

class ExecutableInstaller final : public PackageInstaller {
 public:
  explicit ExecutableInstaller(std::filesystem::path target) : target_(std::move(target)) {}

  Result<void> install(std::string_view package) override {
    // The signature proves who made the package, not that it was made for this platform.
    if (package.substr(0, kElfMagic.size()) != kElfMagic) return install_failed("not an executable");
    const auto dir = target_.parent_path();
    // A random name, so a stale file from an interrupted install never gets in the way.
    gchar* suffix = g_uuid_string_random();
    const auto temp = dir / ("." + target_.filename().string() + ".update-" + suffix);
    g_free(suffix);
    // O_EXCL makes an existing name an error instead of a file to reuse, and 0600 keeps the
    // half-written package closed to other users.
    atomic_store::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return install_failed("create");
    auto written = write_all(fd.get(), package);
    // Once a step fails, written holds its error and the later steps are skipped down to the
    // cleanup.
    if (written && ::fchmod(fd.get(), kExecutableMode) != 0) written = install_failed("chmod");
    if (written && ::fsync(fd.get()) != 0) written = install_failed("fsync");
    // Both names lie in one directory, so the rename swaps the file atomically; the fsync before
    // it puts the data on disk before the target's name points at it.
    if (written && std::rename(temp.c_str(), target_.c_str()) != 0) written = install_failed("rename");
    if (!written) {
      ::unlink(temp.c_str());
      return written;
    }
    atomic_store::sync_dir(dir);
    return {};
  }

 private:
  std::filesystem::path target_;
};

class UnknownTargetInstaller final : public PackageInstaller {
 public:
  Result<void> install(std::string_view) override { return install_failed("running executable unknown"); }
};

}  // namespace

std::unique_ptr<PackageInstaller> make_executable_installer(std::filesystem::path target) {
  return std::make_unique<ExecutableInstaller>(std::move(target));
}

std::unique_ptr<PackageInstaller> make_platform_installer() {
  const auto& executable = running_executable();
  if (!executable) return std::make_unique<UnknownTargetInstaller>();
  return make_executable_installer(*executable);
}

}  // namespace lumeno::facilities
