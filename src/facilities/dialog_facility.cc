#include "facilities/dialog_facility.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "config/build_settings.h"
#include "facilities/dialog_save_native.h"
#include "facilities/dialog_save_options.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// A scripted save dialog for journeys, which cannot click through a real one. Builds without
// hooks never read the variable.
std::optional<std::string> scripted_answer() {
  if constexpr (config::kTestHooks) {
    const char* answer = std::getenv("LUMENO_TEST_SAVE_DIALOG");
    if (answer != nullptr && *answer != '\0') return std::string(answer);
  }
  return std::nullopt;
}

class DialogFacility final : public shell::Facility {
 public:
  explicit DialogFacility(std::shared_ptr<SaveGrants> grants) : grants_(std::move(grants)) {}

  std::string_view name() const override { return "dialog"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation != "save") return false;
    auto options = read_save_options(call.args);
    if (!options) return call.reply->reject(options.error().code), true;
    if (auto scripted = scripted_answer()) {
      call.reply->answer(save_dialog_done(*scripted == "cancel" ? std::optional<std::string>()
                                                                 : std::optional<std::string>(*scripted)));
      return true;
    }
    // A second dialog stacked on a modal one would leave the writer answering two at once.
    if (showing_) return call.reply->reject("dialog_busy"), true;
    showing_ = true;
    GtkWindow* parent = services_ != nullptr ? services_->main_window() : nullptr;
    show_native_save_dialog(parent, *options, [this, reply = call.reply](Result<std::optional<std::string>> chosen) {
      showing_ = false;
      if (!chosen) return reply->reject(chosen.error().code);
      reply->answer(save_dialog_done(*chosen));
    });
    return true;
  }

 private:
  /// Grants the chosen path before the page hears of it, so its write can follow at once.
  Result<json> save_dialog_done(const std::optional<std::string>& chosen) {
    if (!chosen) return json(nullptr);
    auto granted = grants_->grant(*chosen);
    if (!granted) return fail("dialog_failed", granted.error().detail);
    return json(granted->string());
  }

  std::shared_ptr<SaveGrants> grants_;
  shell::ShellServices* services_ = nullptr;
  bool showing_ = false;
};

}  // namespace

std::unique_ptr<shell::Facility> make_dialog_facility(std::shared_ptr<SaveGrants> grants) {
  return std::make_unique<DialogFacility>(std::move(grants));
}

}  // namespace lumeno::facilities
