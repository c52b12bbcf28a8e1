#include "facilities/process_facility.h"

#include "facilities/process_relaunch.h"

namespace lumeno::facilities {
namespace {

class ProcessFacility final : public shell::Facility {
 public:
  // Read now, while the file is still the one this process started from.
  ProcessFacility() { (void)running_executable(); }

  std::string_view name() const override { return "process"; }

  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation != "restart") return false;
    const auto& executable = running_executable();
    if (!executable) {
      call.reply->reject("restart_failed");
      return true;
    }
    // The fresh start takes none of this launch's arguments: a deep link or a test switch of the
    // first launch must not be replayed.
    call.reply->reject(relaunch(*executable, {}).code);
    return true;
  }
};

}  // namespace

std::unique_ptr<shell::Facility> make_process_facility() { return std::make_unique<ProcessFacility>(); }

}  // namespace lumeno::facilities
