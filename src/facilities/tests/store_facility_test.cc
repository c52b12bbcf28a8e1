/*
 * Drives a store facility by operation name and JSON arguments, and checks what each reply
 * resolves to or which code refuses it. The fixture claims a temporary data folder, which the
 * facility obtains through a callback, and open stores are kept in the resource table of the fake
 * services. A test loads a store first and passes the rid it gets to the later calls. Changes stay
 * in memory until save writes them.
 */
#include "facilities/store_facility.h"

#include <gtest/gtest.h>

#include <fstream>

#include "facilities/tests/fake_shell.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

class StoreFacilityTest : public ::testing::Test {
 protected:
  StoreFacilityTest() : facility_(make_store_facility([this] { return folder_; })) { facility_->start(services_); }

  // Runs an operation that should succeed; the code <resolved> marks success. A refusal is
  // recorded as a failure under the operation's name, but the test goes on.
  json ok(std::string_view operation, json args) {
    auto reply = testing::call(*facility_, operation, std::move(args));
    EXPECT_TRUE(reply->wait());
    EXPECT_EQ(reply->code(), "<resolved>") << operation;
    return reply->value();
  }
  // Returns the code without judging it. A call that succeeds against expectation returns
  // <resolved> and so fails the caller's comparison.
  std::string refused(std::string_view operation, json args) {
    auto reply = testing::call(*facility_, operation, std::move(args));
    EXPECT_TRUE(reply->wait());
    return reply->code();
  }

  // The order of these members matters: the claim needs the path of temp_, and facility_ uses
  // folder_ and services_. Destruction runs in reverse, so the facility goes first and the
  // directory last.
  test_support::TempDir temp_;
  Result<std::shared_ptr<const platform::DataFolder>> folder_ = platform::DataFolder::claim(temp_.path());
  testing::FakeServices services_;
  std::unique_ptr<shell::Facility> facility_;
};

TEST_F(StoreFacilityTest, LoadChangeSaveAndReadBack) {
  json rid = ok("load", {{"path", "lumeno-prefs.json"}});
  EXPECT_EQ(ok("get_store", {{"path", "lumeno-prefs.json"}}), rid);
  // Both spellings resolve to one name and must share one open store; two copies could overwrite
  // each other's changes on save.
  EXPECT_EQ(ok("load", {{"path", "./lumeno-prefs.json"}}), rid);
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "prefs"}}), (json{{"exists", false}, {"value", nullptr}}));

  ok("set", {{"rid", rid}, {"key", "prefs"}, {"value", {{"theme", "dark"}}}});
  ok("set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}});
  // The missing key above also gave a null value, so exists is what tells a stored null from no
  // entry.
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "nothing"}}), (json{{"exists", true}, {"value", nullptr}}));
  EXPECT_EQ(ok("has", {{"rid", rid}, {"key", "prefs"}}), true);
  EXPECT_EQ(ok("length", {{"rid", rid}}), 2);
  // Keys come sorted by name: nothing was set last but is listed first.
  EXPECT_EQ(ok("keys", {{"rid", rid}}), json::array({"nothing", "prefs"}));
  EXPECT_EQ(ok("entries", {{"rid", rid}}), json::parse(R"([["nothing",null],["prefs",{"theme":"dark"}]])"));
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "nothing"}}), true);
  EXPECT_EQ(ok("delete", {{"rid", rid}, {"key", "nothing"}}), false);

  // Nothing reaches the file before save.
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "lumeno-prefs.json"));
  ok("save", {{"rid", rid}});
  std::ifstream in(temp_.path() / "lumeno-prefs.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "{\n  \"prefs\": {\n    \"theme\": \"dark\"\n  }\n}");

  // A fresh load after closing reads the saved file.
  services_.table.close(rid.get<shell::ResourceId>());
  // get_store looks only among open stores, so it answers null although the file now exists.
  EXPECT_EQ(ok("get_store", {{"path", "lumeno-prefs.json"}}), nullptr);
  json again = ok("load", {{"path", "lumeno-prefs.json"}});
  EXPECT_NE(again, rid);
  EXPECT_EQ(ok("values", {{"rid", again}}), json::parse(R"([{"theme":"dark"}])"));
}

TEST_F(StoreFacilityTest, ResetClearAndReload) {
  json rid = ok("load", {{"path", "s.json"}, {"defaults", {{"a", 1}}}});
  EXPECT_EQ(ok("get", {{"rid", rid}, {"key", "a"}})["value"], 1);
  ok("set", {{"rid", rid}, {"key", "b"}, {"value", 2}});
  ok("save", {{"rid", rid}});
  // The three ways back differ. After the save, memory and file hold a and b; clear drops both,
  // the default included, reset brings back only the default a, and reload takes a and b from the
  // file.
  ok("clear", {{"rid", rid}});
  EXPECT_EQ(ok("length", {{"rid", rid}}), 0);
  ok("reset", {{"rid", rid}});
  EXPECT_EQ(ok("keys", {{"rid", rid}}), json::array({"a"}));
  ok("reload", {{"rid", rid}});
  EXPECT_EQ(ok("keys", {{"rid", rid}}), json::array({"a", "b"}));
}

// Another session of the application holds the data folder: nothing is read, so there is no
// store to save, and no file is written.
TEST_F(StoreFacilityTest, AFolderHeldElsewhereIsNeitherReadNorWritten) {
  // The fixture's folder_ still holds its claim, so claiming the same path again is refused, even
  // within one process.
  std::unique_ptr<shell::Facility> second = make_store_facility([this] { return platform::DataFolder::claim(temp_.path()); });
  second->start(services_);
  auto load = testing::call(*second, "load", {{"path", "lumeno-prefs.json"}});
  ASSERT_TRUE(load->wait());
  EXPECT_EQ(load->code(), "store_locked");
  auto save = testing::call(*second, "save", {{"rid", 1}});
  ASSERT_TRUE(save->wait());
  EXPECT_EQ(save->code(), "unknown_resource");
  EXPECT_FALSE(std::filesystem::exists(temp_.path() / "lumeno-prefs.json"));
}

TEST_F(StoreFacilityTest, RefusesBadNamesHandlesAndArguments) {
  EXPECT_EQ(refused("load", {{"path", "/etc/passwd"}}), "invalid_path");
  EXPECT_EQ(refused("load", {{"path", "../x.json"}}), "invalid_path");
  EXPECT_EQ(refused("load", json::object()), "invalid_argument");
  EXPECT_EQ(refused("get", {{"rid", 77}, {"key", "a"}}), "unknown_resource");
  json rid = ok("load", {{"path", "s.json"}});
  EXPECT_EQ(refused("get", {{"rid", rid}}), "invalid_argument");
  // Leaving out value is an error, whereas an explicit null is stored as a value.
  EXPECT_EQ(refused("set", {{"rid", rid}, {"key", "a"}}), "invalid_argument");
}

}  // namespace
}  // namespace lumeno::facilities
