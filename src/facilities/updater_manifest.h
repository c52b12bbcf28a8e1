#pragma once
// The update manifest the update server publishes, read strictly: a manifest that fails any
// check is refused whole, never half-used.
//
//   { "version": "1.2.0", "notes": "...", "pub_date": "2026-01-02T03:04:05Z",
//     "platforms": { "linux-x86_64": { "url": "https://...", "signature": "<Base64>" }, ... } }
//
// or, for a single package, "url" and "signature" at the top level instead of "platforms".

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/app_context.h"
#include "shell/result.h"

namespace lumeno::facilities {

/// Where one platform's package lies and its detached signature.
struct PackageRef {
  std::string url;
  std::string signature;
};

struct UpdateManifest {
  std::string version;
  config::SemanticVersion parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  /// The document as the server sent it, for the page's `raw_json`.
  nlohmann::json raw;
};

/// The longest manifest read; a real one is a few kilobytes.
inline constexpr size_t kMaxManifestBytes = 1 << 20;

/// Parses and checks a manifest body. Fails with "manifest_invalid" for malformed JSON, a
/// missing or unparsable version, wrongly typed fields, a platform entry without both text
/// fields, or a manifest that names no package at all.
Result<UpdateManifest> parse_manifest(std::string_view body);

/// The package for `target` ("linux-x86_64"): its platform entry, else the top-level one.
/// Fails with "no_platform" when neither exists.
Result<PackageRef> package_for(const UpdateManifest& manifest, std::string_view target);

/// The platform key of this build: operating system and processor, e.g. "linux-x86_64".
std::string running_target();

}  // namespace lumeno::facilities
