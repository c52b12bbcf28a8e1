// The benches' baseline: a bare web view, the same WebKitGTK view in a window of the same size
// with the same raster choice, and nothing of the application: no bridge, no command channel,
// no facilities, no store. It serves, under the application's own scheme name, a document the
// bench hands it, the interface bundle's files from a folder, and one library file that the
// page reads with a plain fetch and may replace with a plain POST. What the page posts to the
// "bare" message handler is printed on standard output, one JSON line each; a message with
// "done" set ends the program. Figures only: no test runs it.
//
//   lumeno_bare_view BUNDLE_DIR DOCUMENT_FILE LIBRARY_FILE

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "shell/gobject_ptr.h"
#include "shell/software_gl_raster.h"

namespace {

using lumeno::shell::GBytesPtr;
using lumeno::shell::GCharPtr;
using lumeno::shell::GErrorPtr;
using lumeno::shell::GObjectPtr;

constexpr const char* kScheme = "lumeno-app";
// The application's main window opens at this size; a page laid out in another would cost
// another amount to draw.
constexpr int kWidth = 1100;
constexpr int kHeight = 760;
constexpr std::string_view kLibraryPath = "/library.json";

struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};

struct Served {
  std::filesystem::path bundle;
  std::filesystem::path document;
  std::filesystem::path library;
  std::unique_ptr<GMainLoop, MainLoopUnref> loop;
  int status = 0;
};

std::string_view content_type(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".html") return "text/html";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".json") return "application/json";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

void finish_error(WebKitURISchemeRequest* request, const std::string& message) {
  GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s", message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

/// Answers with the file's bytes, read whole first as the application's host reads the library
/// before it answers the page: WebKit takes a response stream a few kilobytes at a time, and a
/// file stream read that way took half as long again as one from memory at tens of megabytes.
void finish_with_file(WebKitURISchemeRequest* request, const std::filesystem::path& path) {
  gchar* contents = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  const bool read = g_file_get_contents(path.c_str(), &contents, &size, &raw);
  GErrorPtr error(raw);
  if (!read) return finish_error(request, path.string() + ": " + error->message);
  GBytesPtr bytes(g_bytes_new_take(contents, size));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(content_type(path)).c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_with_text(WebKitURISchemeRequest* request, std::string_view text) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(g_strndup(text.data(), text.size()),
                                                                      static_cast<gssize>(text.size()), g_free));
  webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(text.size()), "text/plain");
}

/// A plain durable replace: the temporary file written and synced, renamed over the library,
/// the folder synced.
bool replace_library(const std::filesystem::path& library, const void* data, gsize size) {
  const std::filesystem::path temporary = library.string() + ".bare-tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  gsize written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, bytes + written, size - written);
    if (n <= 0) break;
    written += static_cast<gsize>(n);
  }
  const bool synced = written == size && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed || std::rename(temporary.c_str(), library.c_str()) != 0) return false;
  const int dir = ::open(library.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const bool dir_synced = ::fsync(dir) == 0;
  ::close(dir);
  return dir_synced;
}

struct Upload {
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GOutputStream> body;
  const Served* served;
};

void upload_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Upload> upload(static_cast<Upload*>(data));
  GError* raw = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &raw);
  GErrorPtr error(raw);
  if (error) return finish_error(upload->request.get(), error->message);
  auto* memory = G_MEMORY_OUTPUT_STREAM(upload->body.get());
  const bool stored = replace_library(upload->served->library, g_memory_output_stream_get_data(memory),
                                      g_memory_output_stream_get_data_size(memory));
  if (!stored) return finish_error(upload->request.get(), "the library could not be written");
  finish_with_text(upload->request.get(), "stored");
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& served = *static_cast<const Served*>(data);
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  if (path == kLibraryPath && g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") == 0) {
    GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
    if (!body) return finish_error(request, "a write without a body");
    auto* upload = new Upload{GObjectPtr<WebKitURISchemeRequest>(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))),
                              GObjectPtr<GOutputStream>(g_memory_output_stream_new_resizable()), &served};
    // The splice holds the body stream until it has read it all.
    g_output_stream_splice_async(upload->body.get(), body.get(), G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET,
                                 G_PRIORITY_DEFAULT, nullptr, upload_read, upload);
    return;
  }
  if (path == "/" || path == "/index.html") return finish_with_file(request, served.document);
  if (path == kLibraryPath) return finish_with_file(request, served.library);
  // Only the bundle's own files: no path climbs out of its folder.
  const std::filesystem::path relative = std::filesystem::path(path).relative_path().lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return finish_error(request, "outside the bundle");
  finish_with_file(request, served.bundle / relative);
}

void page_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  auto& served = *static_cast<Served*>(data);
  GCharPtr json(jsc_value_to_json(value, 0));
  std::printf("%s\n", json ? json.get() : "null");
  std::fflush(stdout);
  if (jsc_value_is_object(value)) {
    GObjectPtr<JSCValue> done(jsc_value_object_get_property(value, "done"));
    if (jsc_value_to_boolean(done.get())) g_main_loop_quit(served.loop.get());
  }
}

void view_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& served = *static_cast<Served*>(data);
  std::fprintf(stderr, "lumeno_bare_view: the web process ended\n");
  served.status = 1;
  g_main_loop_quit(served.loop.get());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lumeno_bare_view BUNDLE_DIR DOCUMENT_FILE LIBRARY_FILE\n");
    return 2;
  }
  // Drawn as the application draws on this machine.
  lumeno::shell::choose_raster_for_this_machine();
  gtk_init();
  Served served{argv[1], argv[2], argv[3], std::unique_ptr<GMainLoop, MainLoopUnref>(g_main_loop_new(nullptr, FALSE))};

  GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
  webkit_web_context_register_uri_scheme(context.get(), kScheme, serve, &served, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler(content.get(), "bare", nullptr);
  g_signal_connect(content.get(), "script-message-received::bare", G_CALLBACK(page_message), &served);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", content.get(), nullptr));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(view_ended), &served);
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), "Lumeno bare view");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  webkit_web_view_load_uri(view, (std::string(kScheme) + "://localhost/").c_str());
  gtk_window_present(GTK_WINDOW(window));

  g_main_loop_run(served.loop.get());
  gtk_window_destroy(GTK_WINDOW(window));
  return served.status;
}
