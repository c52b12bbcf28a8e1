#pragma once
// Putting a verified update package in place. The package format is the platform's own: on
// Linux the package is the new executable itself, which replaces the installed one; a macOS
// port adds a file of its own behind the same interface.

#include <filesystem>
#include <memory>
#include <string_view>

#include "shell/result.h"

namespace lumeno::facilities {

class PackageInstaller {
 public:
  virtual ~PackageInstaller() = default;
  /// Installs `package`, whose signature has already been verified. Blocking: call it on the
  /// blocking pool. Fails with "install_failed"; the installed application is then untouched.
  virtual Result<void> install(std::string_view package) = 0;
};

/// The installer for the running application: replaces the executable this process started from.
std::unique_ptr<PackageInstaller> make_platform_installer();

/// Replaces the executable at `target` with the package: a fresh file beside it (mode 0755, never
/// through a symbolic link), flushed to the device, renamed over the target, then the directory
/// flushed. A package that is not an executable of this platform is refused.
std::unique_ptr<PackageInstaller> make_executable_installer(std::filesystem::path target);

}  // namespace lumeno::facilities
