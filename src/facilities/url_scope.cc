#include "facilities/url_scope.h"

#include <algorithm>
#include <cctype>

namespace lumeno::facilities {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

Result<std::string> get_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  CURLUcode rc = curl_url_get(url, part, &raw, flags);
  CurlText text(raw);
  if (rc != CURLUE_OK) return fail("missing", curl_url_strerror(rc));
  return std::string(text.get());
}

bool has_part(CURLU* url, CURLUPart part) { return get_part(url, part).ok(); }

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

int hex_value(char c) { return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10; }

// Whether the byte a "%xx" stands for would let the path resolve somewhere else than the path
// the scope was matched against: "%2e" is a dot to a browser; "%2f" and "%5c" are separators to
// many servers; "%25" is a second encoding to a server that decodes twice ("%252e"); a control
// byte is cut or dropped by some servers before they resolve dot segments.
bool is_unsafe_encoded_byte(int byte) {
  return byte == '.' || byte == '/' || byte == '\\' || byte == '%' || byte < 0x20 || byte == 0x7f;
}

// A browser reads a backslash in an http(s) path as "/", so "/devices/..\account" climbs out of
// "/devices/" once opened; a segment that still begins with ".." after the parser resolved the
// dot segments ("..;", "..%2f") is a climb to a server that drops what follows the dots.
bool path_can_climb(std::string_view path) {
  if (path.find('\\') != std::string_view::npos) return true;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '/' && path.substr(i + 1).starts_with("..")) return true;
    if (path[i] != '%') continue;
    if (i + 2 >= path.size() || !is_hex(path[i + 1]) || !is_hex(path[i + 2])) continue;
    if (is_unsafe_encoded_byte(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]))) return true;
  }
  return false;
}

// The scheme, host and port of a pattern; its path glob is kept as written.
struct Pattern {
  std::string scheme;
  std::string host;
  long port = 0;
  std::string path_glob;
};

Result<Pattern> parse_pattern(std::string_view pattern) {
  auto sep = pattern.find("://");
  if (sep == std::string_view::npos) return fail("invalid_pattern");
  auto slash = pattern.find('/', sep + 3);
  std::string_view origin = pattern.substr(0, slash);
  std::string_view glob = slash == std::string_view::npos ? std::string_view("/") : pattern.substr(slash);
  if (origin.find('*') != std::string_view::npos) return fail("invalid_pattern");
  auto parsed = parse_url(std::string(origin) + "/");
  if (!parsed) return parsed.error();
  return Pattern{parsed->scheme, parsed->host, parsed->port, std::string(glob)};
}

}  // namespace

Result<ParsedUrl> parse_url(std::string_view url) {
  CurlUrl handle(curl_url());
  if (!handle) return fail("invalid_url", "out of memory");
  std::string text(url);
  if (CURLUcode rc = curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
    return fail("invalid_url", curl_url_strerror(rc));
  }
  if (has_part(handle.get(), CURLUPART_USER) || has_part(handle.get(), CURLUPART_PASSWORD)) {
    return fail("url_not_allowed", "credentials in url");
  }
  auto scheme = get_part(handle.get(), CURLUPART_SCHEME);
  auto host = get_part(handle.get(), CURLUPART_HOST);
  auto port = get_part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  auto path = get_part(handle.get(), CURLUPART_PATH);
  auto full = get_part(handle.get(), CURLUPART_URL);
  if (!scheme || !host || !port || !path || !full || host->empty()) return fail("invalid_url", "incomplete url");
  if (path_can_climb(*path)) return fail("url_not_allowed", "path could climb out of its scope");
  ParsedUrl out;
  out.scheme = lower(*scheme);
  out.host = lower(*host);
  out.port = std::strtol(port->c_str(), nullptr, 10);
  out.path = path->empty() ? "/" : *path;
  if (auto query = get_part(handle.get(), CURLUPART_QUERY)) out.query = *query;
  out.text = *full;
  out.handle = std::move(handle);
  return out;
}

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with one backtrack point: linear enough for URL-sized inputs.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool scope_allows(const shell::Scope* scope, const ParsedUrl& url) {
  if (scope == nullptr) return false;
  std::string target = url.path;
  if (!url.query.empty()) target += "?" + url.query;
  return std::any_of(scope->begin(), scope->end(), [&](const std::string& text) {
    auto pattern = parse_pattern(text);
    return pattern && pattern->scheme == url.scheme && pattern->host == url.host && pattern->port == url.port &&
           glob_match(pattern->path_glob, target);
  });
}

}  // namespace lumeno::facilities
