#pragma once
// Pure header handling for the HTTP facility: checking the page's request headers and reading
// the reply's status and header lines as libcurl hands them over.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"

namespace lumeno::facilities {

using Header = std::pair<std::string, std::string>;

/// Reads [[name, value], ...]. Fails with "invalid_argument" for a malformed list, a name that
/// is not an HTTP token, a value with CR, LF or NUL (it would smuggle extra header lines), or a
/// header the transport must own (Host, Content-Length, Transfer-Encoding, Connection).
Result<std::vector<Header>> read_request_headers(const nlohmann::json& headers);

/// True when `headers` holds `name`, compared case-insensitively.
bool has_header(const std::vector<Header>& headers, std::string_view name);

/// Collects one reply head from the raw lines libcurl delivers: a status line, header lines,
/// then a blank line. Interim 1xx heads (100 Continue, 103) are discarded.
class ResponseHeadParser {
 public:
  enum class Feed { more, complete, malformed };
  Feed feed(std::string_view line);

  int status() const { return status_; }
  const std::string& status_text() const { return status_text_; }
  /// Names in lower case (as the page's Headers would show them), values trimmed, in order.
  const std::vector<Header>& headers() const { return headers_; }

 private:
  int status_ = 0;
  std::string status_text_;
  std::vector<Header> headers_;
  bool in_head_ = false;
};

}  // namespace lumeno::facilities
