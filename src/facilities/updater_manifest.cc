/*
 * Turns a manifest's JSON text into a checked UpdateManifest and picks the package for one target
 * out of it. The parser checks each platform entry up front, including those for other targets,
 * but keeps them only inside the raw document. The lookup reads that document again and counts on
 * those checks, so it has to be given a manifest that the parser accepted.
 */
#include "facilities/updater_manifest.h"

namespace lumeno::facilities {
namespace {

Error invalid(std::string detail) { return fail("manifest_invalid", std::move(detail)); }

// An absent key and a null both leave out as it was and count as success; false means the key
// holds something other than text.
bool optional_text(const nlohmann::json& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// A package entry has both fields as non-empty text or is not a package entry at all.
std::optional<PackageRef> package_entry(const nlohmann::json& object) {
  auto url = object.find("url");
  auto signature = object.find("signature");
  if (url == object.end() || signature == object.end() || !url->is_string() || !signature->is_string()) {
    return std::nullopt;
  }
  PackageRef ref{url->get<std::string>(), signature->get<std::string>()};
  if (ref.url.empty() || ref.signature.empty()) return std::nullopt;
  return ref;
}

}  // namespace

Result<UpdateManifest> parse_manifest(std::string_view body) {
  if (body.size() > kMaxManifestBytes) return invalid("too long");
  // Without exceptions, malformed text gives a discarded value, which is not an object and so
  // fails the next check.
  auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return invalid("not an object");

  UpdateManifest manifest;
  auto version = json.find("version");
  if (version == json.end() || !version->is_string()) return invalid("version");
  manifest.version = version->get<std::string>();
  auto parsed = config::parse_semantic_version(manifest.version);
  if (!parsed) return invalid("version");
  manifest.parsed_version = std::move(*parsed);
  if (!optional_text(json, "notes", manifest.notes)) return invalid("notes");
  if (!optional_text(json, "pub_date", manifest.pub_date)) return invalid("pub_date");

  bool names_package = false;
  if (auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) return invalid("platforms");
    for (const auto& [target, entry] : platforms->items()) {
      if (!entry.is_object() || !package_entry(entry)) return invalid("platform " + target);
      names_package = true;
    }
  }
  // Either key alone marks a top-level package as intended, so a url without a signature is
  // refused even when platforms has complete entries.
  const bool top_url = json.contains("url"), top_signature = json.contains("signature");
  if (top_url || top_signature) {
    if (!package_entry(json)) return invalid("top-level package");
    names_package = true;
  }
  // An empty platforms object passes the loop above, so it is caught here unless a top-level
  // package exists.
  if (!names_package) return invalid("no package");
  manifest.raw = std::move(json);
  return manifest;
}

Result<PackageRef> package_for(const UpdateManifest& manifest, std::string_view target) {
  if (auto platforms = manifest.raw.find("platforms"); platforms != manifest.raw.end()) {
    // package_entry has a value here because parse_manifest refuses a manifest with an incomplete
    // platform entry.
    if (auto entry = platforms->find(std::string(target)); entry != platforms->end()) return *package_entry(*entry);
  }
  if (auto top = package_entry(manifest.raw)) return *top;
  return fail("no_platform", std::string(target));
}

std::string running_target() {
#if defined(__linux__)
  constexpr std::string_view os = "linux";
#elif defined(__APPLE__)
  constexpr std::string_view os = "darwin";
#else
  constexpr std::string_view os = "unknown";
#endif
#if defined(__x86_64__)
  constexpr std::string_view cpu = "x86_64";
#elif defined(__aarch64__)
  constexpr std::string_view cpu = "aarch64";
#elif defined(__i386__)
  constexpr std::string_view cpu = "i686";
#else
  constexpr std::string_view cpu = "unknown";
#endif
  return std::string(os) + "-" + std::string(cpu);
}

}  // namespace lumeno::facilities
