/*
 * Checks the headers a page wants to send and rebuilds the reply head from raw lines. Request
 * headers pass as a whole list or fail at the first bad entry. On the reply side, feed() takes one
 * line at a time and keeps its place in in_head_, while Transfer::header_line acts on the result:
 * it publishes a complete head, aborts on a malformed one, and stops feeding afterwards, so
 * trailers never reach the parser.
 */
#include "facilities/http_headers.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "shell/call.h"

namespace lumeno::facilities {
namespace {

// Takes unsigned char because std::isalnum is undefined for the negative values a plain char can
// hold.
bool is_token_char(unsigned char c) {
  static constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return std::isalnum(c) || kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(c); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Line ends are stripped only at the back. That turns a raw "\r\n" into an empty view, which
// feed() reads as the end of the head. The result points into the caller's text.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Headers that decide where a request goes or how its bytes are framed belong to the transport;
// a page value there could retarget the request or split it in two.
constexpr std::array<std::string_view, 4> kTransportHeaders = {"host", "content-length", "transfer-encoding",
                                                               "connection"};

// Reply bytes are read as Latin-1, as a browser reads header bytes, so any byte string becomes
// valid JSON text and reaches the page's Headers unchanged.
std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Two bytes carry the upper two and lower six bits: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

Error bad(std::string detail) { return fail(std::string(shell::kInvalidArgument), std::move(detail)); }

}  // namespace

Result<std::vector<Header>> read_request_headers(const nlohmann::json& headers) {
  if (headers.is_null()) return std::vector<Header>{};
  if (!headers.is_array()) return bad("headers");
  std::vector<Header> out;
  for (const auto& entry : headers) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string() || !entry[1].is_string()) {
      return bad("header entry");
    }
    auto name = entry[0].get<std::string>();
    auto value = entry[1].get<std::string>();
    if (!is_token(name)) return bad("header name");
    // The explicit length 3 keeps the NUL in the search set; a bare literal would end before it.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return bad("header value");
    // The table is in lower case, so the name is lowered first and "HOST" is caught too.
    if (std::find(kTransportHeaders.begin(), kTransportHeaders.end(), lower(name)) != kTransportHeaders.end()) {
      return bad("transport header");
    }
    // Trimming comes after the CR/LF check, so a trailing line break is refused and not quietly
    // removed. Order and repeated names are kept.
    out.emplace_back(std::move(name), std::string(trim(value)));
  }
  return out;
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  auto wanted = lower(name);
  return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return lower(h.first) == wanted; });
}

// Outside a head only a status line is accepted. A 100 head ends with `more`, and the next status
// line then replaces its status and headers; a 200 head ends with `complete`.
ResponseHeadParser::Feed ResponseHeadParser::feed(std::string_view line) {
  std::string_view content = trim(line);
  if (!in_head_) {
    // "HTTP/1.1 200 OK", "HTTP/2 204": the version, the status, then an optional reason.
    if (!content.starts_with("HTTP/")) return Feed::malformed;
    auto space = content.find(' ');
    // Room for the space and three digits: in "HTTP/2 204" the space is at 6 and the size is 10,
    // which just passes and leaves an empty reason.
    if (space == std::string_view::npos || content.size() < space + 4) return Feed::malformed;
    std::string_view code = content.substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isdigit(c); })) {
      return Feed::malformed;
    }
    status_ = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    status_text_ = latin1_to_utf8(trim(content.substr(space + 4)));
    headers_.clear();
    in_head_ = true;
    return Feed::more;
  }
  // Must precede the line.front() test below, which needs a non-empty line.
  if (content.empty()) {
    in_head_ = false;
    return status_ >= 200 ? Feed::complete : Feed::more;
  }
  // Looks at the raw line, because `content` has already lost its leading blank. "a: b" followed
  // by " c" gives the value "b c".
  if ((line.front() == ' ' || line.front() == '\t') && !headers_.empty()) {
    // An obsolete folded line continues the previous value.
    headers_.back().second += " " + latin1_to_utf8(content);
    return Feed::more;
  }
  auto colon = content.find(':');
  // A line without a colon or with an invalid name is skipped, and the rest of the head is still
  // read.
  if (colon == std::string_view::npos || !is_token(content.substr(0, colon))) return Feed::more;
  // Splitting at the first colon leaves later ones in the value. Repeated names stay separate
  // entries, so two set-cookie lines are not merged.
  headers_.emplace_back(lower(content.substr(0, colon)), latin1_to_utf8(trim(content.substr(colon + 1))));
  return Feed::more;
}

}  // namespace lumeno::facilities
