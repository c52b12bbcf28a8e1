/*
 * Checks a write request on the calling thread, then hands the slow file replacement to run_. A
 * request passes the path, grant and data checks in that order, and the first failure rejects it
 * before a task is queued. The queued task sends the reply itself once the write ends.
 */
#include "facilities/fs_facility.h"

#include <glib.h>

#include <string>

#include "facilities/fs_replace_file.h"
#include "shell/main_loop.h"

namespace lumeno::facilities {
namespace {

// Empty text passes both checks and gives zero bytes, so it writes an empty file. "aGk=" decodes
// to the two bytes "hi".
Result<std::string> decode_data(const nlohmann::json& args) {
  auto it = args.find("data");
  if (it == args.end() || !it->is_string()) return fail(std::string(shell::kInvalidArgument), "data");
  const auto& text = it->get_ref<const std::string&>();
  // g_base64_decode accepts anything; check the alphabet so garbled data is refused, not written.
  if (text.size() % 4 != 0 ||
      text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos) {
    return fail(std::string(shell::kInvalidArgument), "data");
  }
  gsize length = 0;
  std::unique_ptr<guchar, decltype(&g_free)> raw(g_base64_decode(text.c_str(), &length), &g_free);
  // The length is passed explicitly because decoded data may contain NUL bytes.
  return std::string(reinterpret_cast<const char*>(raw.get()), length);
}

class FsFacility final : public shell::Facility {
 public:
  FsFacility(std::shared_ptr<const SaveGrants> grants, FsBlockingRunner run)
      : grants_(std::move(grants)), run_(run ? std::move(run) : FsBlockingRunner(shell::run_blocking)) {}

  std::string_view name() const override { return "fs"; }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation != "write_file") return false;
    auto text = shell::string_arg(call.args, "path");
    if (!text) return call.reply->reject(text.error().code), true;
    // The grant is checked before the data is even decoded: a refused path learns nothing more.
    auto path = grants_->check(*text);
    if (!path) return call.reply->reject(path.error().code), true;
    auto bytes = decode_data(call.args);
    if (!bytes) return call.reply->reject(bytes.error().code), true;
    // The task owns its reply, path and bytes and does not capture `this`, since it may run after
    // handle has returned. `file` is the path resolved at the grant, not the page's spelling.
    run_([reply = call.reply, file = std::move(*path), data = std::move(*bytes)] {
      auto written = replace_file(file, data);
      if (written) reply->resolve(nullptr);
      else reply->reject(written.error().code);
    });
    return true;
  }

 private:
  std::shared_ptr<const SaveGrants> grants_;
  FsBlockingRunner run_;
};

}  // namespace

std::unique_ptr<shell::Facility> make_fs_facility(std::shared_ptr<const SaveGrants> grants, FsBlockingRunner run) {
  return std::make_unique<FsFacility>(std::move(grants), std::move(run));
}

}  // namespace lumeno::facilities
