#include "facilities/registry.h"

#include <string>

namespace lumeno::facilities {
namespace {

// Registered so the order and the permission lookups are in place; knows no operation yet.
class EmptyFacility final : public shell::Facility {
 public:
  explicit EmptyFacility(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(std::string_view, const shell::Call&, const shell::Scope*) override { return false; }

 private:
  std::string name_;
};

}  // namespace

std::vector<std::unique_ptr<shell::Facility>> make_facilities() {
  std::vector<std::unique_ptr<shell::Facility>> list;
  for (const char* name : {"store", "process", "http", "opener", "dialog", "fs", "deep-link", "updater", "window",
                           "webview", "app", "path", "image", "menu", "tray"}) {
    list.push_back(std::make_unique<EmptyFacility>(name));
  }
  return list;
}

}  // namespace lumeno::facilities
