#pragma once
// "updater|...": checking the update server for a newer version, downloading its package,
// verifying the package's signature against the built-in public key, and installing it.

#include <memory>
#include <string>
#include <vector>

#include "facilities/updater_install.h"
#include "shell/facility.h"

namespace lumeno::facilities {

/// What the updater works from; normally read from the application context at start.
struct UpdaterConfig {
  /// Manifest URLs, tried in order until one answers with a usable manifest.
  std::vector<std::string> endpoints;
  /// Base64 public key (see updater_signature.h); packages are installed only if they verify.
  std::string public_key;
  std::string current_version;
  /// The manifest's platform key for this build, e.g. "linux-x86_64".
  std::string target;
};

/// The updater facility over the application context's updater settings; a test-hook build
/// takes the endpoint and public key from LUMENO_TEST_UPDATE_ENDPOINT and
/// LUMENO_TEST_UPDATE_PUBLIC_KEY when they are set. Operations:
///  - check {headers?, timeout?} -> null when nothing newer than the running version is offered,
///    else {rid, available, current_version, version, date, body, raw_json}; the update is held
///    under `rid` until the page closes it.
///  - download {rid, headers?, timeout?} -> {content_length, downloaded} once the package has been
///    fetched and its signature verified.
///  - install {rid} -> null once the verified package is in place.
///  - download_and_install {rid, headers?, timeout?} -> as download, after installing.
/// Refusals: "invalid_argument" (including any `proxy`, `target` or `allow_downgrades`: the page
/// chooses neither the route, nor the platform, nor an older version),
/// "unknown_resource", "busy", "network", "timeout", "bad_status", "too_large", "manifest_invalid",
/// "no_platform", "key_invalid", "signature_invalid", "not_downloaded", "install_failed".
std::unique_ptr<shell::Facility> make_updater_facility();

/// The same facility with fixed settings and installer, for tests.
std::unique_ptr<shell::Facility> make_updater_facility(UpdaterConfig config,
                                                       std::unique_ptr<PackageInstaller> installer);

}  // namespace lumeno::facilities
