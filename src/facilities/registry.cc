/*
 * Builds the facility list, whose order is simply the order of the push_back calls. A placeholder
 * stands in for names that have no operations yet, and two facilities are tied together by a
 * shared grants object.
 */
#include "facilities/registry.h"

#include <string>

#include "facilities/deep_link_facility.h"
#include "facilities/dialog_facility.h"
#include "facilities/fs_facility.h"
#include "facilities/http_facility.h"
#include "facilities/menu_facility.h"
#include "facilities/opener_facility.h"
#include "facilities/process_facility.h"
#include "facilities/store_facility.h"
#include "facilities/updater_facility.h"
#include "facilities/window_facility.h"

namespace lumeno::facilities {
namespace {

// Registered so the order and the permission lookups are in place; knows no operation yet.
class EmptyFacility final : public shell::Facility {
 public:
  explicit EmptyFacility(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  // False tells the caller that the operation is unknown here; the reply is left untouched.
  bool handle(std::string_view, const shell::Call&, const shell::Scope*) override { return false; }

 private:
  // An owned copy, because name() returns a view into it.
  std::string name_;
};

std::unique_ptr<shell::Facility> empty(const char* name) { return std::make_unique<EmptyFacility>(name); }

}  // namespace

std::vector<std::unique_ptr<shell::Facility>> make_facilities() {
  std::vector<std::unique_ptr<shell::Facility>> list;
  list.push_back(make_store_facility());
  list.push_back(make_process_facility());
  list.push_back(make_http_facility());
  list.push_back(make_opener_facility());
  // Dialogs and file system get the same object, so a change made through one is visible to the
  // other.
  auto save_grants = std::make_shared<SaveGrants>();
  list.push_back(make_dialog_facility(save_grants));
  list.push_back(make_fs_facility(save_grants));
  list.push_back(make_deep_link_facility());
  list.push_back(make_updater_facility());
  list.push_back(make_window_facility());
  // These must come before the menu and tray entries to keep the registration order.
  for (const char* name : {"webview", "app", "path", "image"}) list.push_back(empty(name));
  list.push_back(make_menu_facility());
  list.push_back(empty("tray"));
  return list;
}

}  // namespace lumeno::facilities
