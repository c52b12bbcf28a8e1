/*
 * Hands a URL from the page to the desktop's default handler once it has been parsed and matched
 * against the scope. The launch is asynchronous: handle returns at once, and launch_done settles
 * the reply later. With test hooks compiled in, the URL is logged and answered on the spot.
 */
#include "facilities/opener_facility.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>

#include "config/build_settings.h"
#include "facilities/url_scope.h"

namespace lumeno::facilities {
namespace {

// Test builds record the URL instead of starting a browser, so journeys can assert what would
// have opened. The file is named by the test; builds without hooks never read the variable.
Result<void> record_for_tests(const std::string& url) {
  const char* log = std::getenv("LUMENO_TEST_OPENER_LOG");
  // With no log named, the call succeeds and records nothing.
  if (log == nullptr || *log == '\0') return {};
  std::ofstream out(log, std::ios::app);
  out << url << '\n';
  if (!out) return fail("open_failed", "test log");
  return {};
}

void launch_done(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back the Reply that handle allocated, so it is freed on both paths.
  std::unique_ptr<shell::Reply> reply(static_cast<shell::Reply*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*reply)->resolve(nullptr);
    return;
  }
  g_clear_error(&error);
  (*reply)->reject("open_failed");
}

class OpenerFacility final : public shell::Facility {
 public:
  std::string_view name() const override { return "opener"; }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope* scope) override {
    if (operation != "open_url") return false;
    // A null `with` counts as absent.
    if (auto with = call.args.find("with"); with != call.args.end() && !with->is_null()) {
      call.reply->reject(std::string(shell::kInvalidArgument));
      return true;
    }
    auto text = shell::string_arg(call.args, "url");
    // The comma makes the result true: a refused call is still a handled one, and false is kept
    // for unknown operations.
    if (!text) return call.reply->reject(text.error().code), true;
    auto url = parse_url(*text);
    if (!url) return call.reply->reject(url.error().code), true;
    if (!scope_allows(scope, *url)) return call.reply->reject("url_not_allowed"), true;
    if constexpr (config::kTestHooks) {
      call.reply->answer([&]() -> Result<nlohmann::json> {
        auto recorded = record_for_tests(url->text);
        if (!recorded) return recorded.error();
        return nlohmann::json(nullptr);
      }());
      return true;
    }
    // Opens the text of the parsed URL that passed the scope check, not the raw argument.
    g_app_info_launch_default_for_uri_async(url->text.c_str(), nullptr, nullptr, launch_done,
                                            new shell::Reply(call.reply));
    return true;
  }
};

}  // namespace

std::unique_ptr<shell::Facility> make_opener_facility() { return std::make_unique<OpenerFacility>(); }

}  // namespace lumeno::facilities
