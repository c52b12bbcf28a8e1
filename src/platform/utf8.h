#pragma once
// Strict UTF-8 validation for text that crosses into the page as a JSON string.

#include <string_view>

namespace lumeno::platform {

/// True when `bytes` is well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
/// above U+10FFFF. NUL bytes are valid characters here, unlike in GLib's validator.
bool is_valid_utf8(std::string_view bytes);

}  // namespace lumeno::platform
