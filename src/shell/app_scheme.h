#pragma once
// The application's own URL scheme, under which the web view is served the embedded interface.

#include <string>
#include <string_view>

#include <webkit/webkit.h>

#include "config/app_context.h"

namespace lumeno::shell {

inline constexpr std::string_view kAppScheme = "lumeno-app";
inline constexpr std::string_view kAppHost = "localhost";

/// "lumeno-app://localhost/<document>".
std::string app_document_uri(std::string_view document);

/// True when `uri` is served by the app scheme (scheme and host compared on the parsed URI).
bool is_app_uri(std::string_view uri);

/// Registers the scheme on `web_context` as secure and CORS-enabled (so the page is a secure
/// context and may load module scripts) and serves it from the context's asset table.
/// `context` must outlive `web_context`.
void register_app_scheme(WebKitWebContext* web_context, const config::AppContext& context);

}  // namespace lumeno::shell
