#pragma once
// Matching a URL against a grant's scope. The URL is parsed once (by libcurl, the same parser
// that later sends it) and compared part by part: scheme, host, port, then the path against
// the pattern's path glob. Text prefixes are never compared, so "https://svc@evil" or
// "https://svc.evil" cannot pass for the service.

#include <string>
#include <string_view>

#include "facilities/curl_handles.h"
#include "shell/facility.h"
#include "shell/result.h"

namespace lumeno::facilities {

/// A parsed absolute http(s) URL. `handle` is what a request sends, so the URL that was
/// checked is the URL that goes out.
struct ParsedUrl {
  CurlUrl handle;
  std::string scheme;  // lower case
  std::string host;    // lower case
  long port = 0;       // explicit or the scheme's default
  std::string path;    // dot segments resolved, never empty
  std::string query;   // without '?', empty when absent
  std::string text;    // the normalised URL
};

/// Parses `url`; fails with "invalid_url" for anything that is not an absolute URL with a host,
/// and with "url_not_allowed" for a URL carrying a user name or password (nothing we open
/// needs one, and they are the usual disguise for another host) or a path that a browser or
/// server could resolve elsewhere than the parser did (a backslash, an encoded dot, separator,
/// percent or control byte, a segment beginning ".."). Every scope is matched on what this
/// gives, so none of them can be climbed out of.
Result<ParsedUrl> parse_url(std::string_view url);

/// "*" matches any run of characters (slashes included); every other character matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

/// True when `url` matches one of the scope's patterns. A null scope allows nothing.
bool scope_allows(const shell::Scope* scope, const ParsedUrl& url);

}  // namespace lumeno::facilities
