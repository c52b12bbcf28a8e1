#include "shell/app_scheme.h"

#include <gio/gio.h>

#include "shell/gobject_ptr.h"
#include "shell/serving.h"

namespace lumeno::shell {
namespace {

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const config::AppContext*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_asset(*context.assets, context.security.served_policy, path ? path : "");
  if (!served) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", served.error().detail.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const gsize size = served->body.size();
  // The stream takes the decompressed body over and frees it when WebKit has read it.
  auto* body = new std::string(std::move(served->body));
  GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); },
                                             body));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (served->policy) soup_message_headers_append(headers, "Content-Security-Policy", served->policy->c_str());
  // The response takes ownership of the headers.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

std::string app_document_uri(std::string_view document) {
  return std::string(kAppScheme) + "://" + std::string(kAppHost) + "/" + std::string(document);
}

bool is_app_uri(std::string_view uri) {
  GUriPtr parsed(g_uri_parse(std::string(uri).c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return false;
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  return scheme != nullptr && host != nullptr && g_ascii_strcasecmp(scheme, std::string(kAppScheme).c_str()) == 0 &&
         g_ascii_strcasecmp(host, std::string(kAppHost).c_str()) == 0 && g_uri_get_port(parsed.get()) == -1 &&
         g_uri_get_userinfo(parsed.get()) == nullptr;
}

void register_app_scheme(WebKitWebContext* web_context, const config::AppContext& context) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), serve_request,
                                         const_cast<config::AppContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace lumeno::shell
