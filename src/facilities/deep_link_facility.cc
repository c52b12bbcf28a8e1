#include "facilities/deep_link_facility.h"

#include <algorithm>
#include <cctype>

#include "platform/utf8.h"

namespace lumeno::facilities {
namespace {

constexpr std::string_view kScheme = "lumeno:";
// Far beyond any callback the service sends; keeps a hostile argument from flooding the page.
constexpr size_t kMaxLinkLength = 2048;

bool is_deep_link(std::string_view arg) {
  if (arg.size() <= kScheme.size() || arg.size() > kMaxLinkLength) return false;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(arg[i])) != kScheme[i]) return false;
  }
  // Any local program can launch us with bytes that are not text; such a link is no callback of
  // the service and is dropped here, before it can reach the page.
  return platform::is_valid_utf8(arg) &&
         std::none_of(arg.begin(), arg.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

class DeepLinkFacility final : public shell::Facility {
 public:
  std::string_view name() const override { return "deep-link"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  void on_launch(const std::vector<std::string>& args, bool first_launch) override {
    auto links = deep_links_in(args);
    if (links.empty()) return;
    current_ = links;
    if (!first_launch && services_ != nullptr) services_->emit("deep-link-new-url", links);
  }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation != "get_current") return false;
    call.reply->resolve(current_.empty() ? nlohmann::json(nullptr) : nlohmann::json(current_));
    return true;
  }

 private:
  shell::ShellServices* services_ = nullptr;
  std::vector<std::string> current_;
};

}  // namespace

std::vector<std::string> deep_links_in(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  std::copy_if(args.begin(), args.end(), std::back_inserter(out), [](const std::string& a) { return is_deep_link(a); });
  return out;
}

std::unique_ptr<shell::Facility> make_deep_link_facility() { return std::make_unique<DeepLinkFacility>(); }

}  // namespace lumeno::facilities
