/*
 * Turns a requested path into a finished response by picking a table entry, unpacking it and
 * describing it. Content type and policy follow the entry that answered, not the path that was
 * asked for, so a request that falls back to the document is served as HTML with its policy. No
 * state is kept between calls.
 */
#include "shell/serving.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace lumeno::shell {
namespace {

// Documents and modules are text in UTF-8 (module scripts are always decoded as UTF-8).
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kContentTypes = {{
    {".html", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".json", "application/json"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain"},
    {".md", "text/markdown"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".ico", "image/vnd.microsoft.icon"},
    {".wasm", "application/wasm"},
}};

constexpr std::string_view kDocument = "/index.html";

}  // namespace

std::string_view content_type_for(std::string_view path) {
  // Cutting at the last slash keeps a dot in a folder name from counting: "/v1.2/readme" leaves
  // "/readme", which has no extension. "/img/LOGO.PNG" leaves ".PNG", which the lower-casing
  // comparison matches to ".png".
  std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/'));
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string_view ext = name.substr(dot);
  for (const auto& [known, type] : kContentTypes) {
    if (std::equal(ext.begin(), ext.end(), known.begin(), known.end(),
                   [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; })) {
      return type;
    }
  }
  return "application/octet-stream";
}

const config::EmbeddedAsset* resolve_asset(const config::EmbeddedAssetTable& table, std::string_view path) {
  const std::string p = path.empty() ? std::string("index.html") : std::string(path);
  // For "/notes" this tries "/notes", "/notes.html", "/notes/index.html" and then "/index.html". A
  // missing image therefore also gets the document, and null comes back only when the document
  // itself is absent.
  for (const std::string& candidate : {p, p + ".html", p + "/index.html", std::string(kDocument)}) {
    if (const config::EmbeddedAsset* hit = config::find_asset(table, candidate)) return hit;
  }
  return nullptr;
}

Result<ServedAsset> serve_asset(const config::EmbeddedAssetTable& table, const config::ContentPolicy& production,
                                std::string_view path) {
  const config::EmbeddedAsset* entry = resolve_asset(table, path);
  if (entry == nullptr) return fail("asset_not_found", "asset not found: " + std::string(path));
  auto body = config::decompress_asset(*entry);
  if (!body) return body.error();

  ServedAsset served{std::string(entry->path), std::move(*body), std::string(content_type_for(entry->path)), {}};
  if (entry->path.ends_with(".html")) {
    // These views borrow strings owned by the table, which outlives the call.
    std::vector<std::string_view> sources(table.script_hashes.begin(), table.script_hashes.end());
    if (auto own = table.document_hashes.find(entry->path); own != table.document_hashes.end()) {
      for (const std::string& s : own->second) sources.emplace_back(s);
    }
    served.policy = config::render_policy(config::with_script_sources(production, sources));
  }
  return served;
}

}  // namespace lumeno::shell
