#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/build_settings.h"
#include "facilities/registry.h"
#include "facilities/tests/fake_shell.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::mode_of;
using test_support::slurp;
using test_support::spit;
using test_support::TempDir;

// The dialog and file-system facilities as the shell registers them, sharing one scope.
class ExportFacilities : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the hooks the dialog would wait for a writer to answer it.
    if (!config::kTestHooks) GTEST_SKIP() << "needs a build with test hooks";
    all_ = make_facilities();
    for (auto& f : all_) {
      if (f->name() == "dialog") dialog_ = f.get();
      if (f->name() == "fs") fs_ = f.get();
    }
    ASSERT_NE(dialog_, nullptr);
    ASSERT_NE(fs_, nullptr);
    dialog_->start(services_);
    fs_->start(services_);
  }
  void TearDown() override { ::unsetenv("LUMENO_TEST_SAVE_DIALOG"); }

  std::shared_ptr<testing::FakeReply> save(const std::string& scripted) {
    ::setenv("LUMENO_TEST_SAVE_DIALOG", scripted.c_str(), 1);
    return testing::call(*dialog_, "save",
                         {{"defaultPath", "elegie-no-5.docx"},
                          {"filters", {{{"name", "Word document"}, {"extensions", {"docx"}}}}}});
  }
  std::shared_ptr<testing::FakeReply> write(const fs::path& path, const char* base64) {
    auto reply = testing::call(*fs_, "write_file", {{"path", path.string()}, {"data", base64}});
    EXPECT_TRUE(reply->wait());
    return reply;
  }

  TempDir temp_;
  testing::FakeServices services_;
  std::vector<std::unique_ptr<shell::Facility>> all_;
  shell::Facility* dialog_ = nullptr;
  shell::Facility* fs_ = nullptr;
};

TEST_F(ExportFacilities, WritesWhereTheScriptedDialogAnswered) {
  const fs::path chosen = temp_.path() / "elegie-no-5.docx";
  const fs::path elsewhere = temp_.path() / "elsewhere.docx";

  // Before the dialog has answered, nothing is writable.
  EXPECT_EQ(write(chosen, "UEsDBA==")->code(), "not_allowed");
  EXPECT_FALSE(fs::exists(chosen));

  auto answered = save(chosen.string());
  ASSERT_TRUE(answered->answered());
  EXPECT_EQ(answered->value(), chosen.string());

  auto written = write(chosen, "UEsDBA==");  // "PK\3\4"
  EXPECT_EQ(written->value(), nullptr);
  EXPECT_EQ(slurp(chosen), std::string("PK\x03\x04", 4));
  EXPECT_EQ(mode_of(chosen), 0644u);

  // The same place again, a replacement of the whole file.
  EXPECT_EQ(write(chosen, "JVBERg==")->value(), nullptr);
  EXPECT_EQ(slurp(chosen), "%PDF");

  // Anywhere else stays refused, and a refused path learns nothing of the data check.
  EXPECT_EQ(write(elsewhere, "JVBERg==")->code(), "not_allowed");
  EXPECT_EQ(write(elsewhere, "not base64!")->code(), "not_allowed");
  EXPECT_EQ(write(temp_.path() / "x" / ".." / "elegie-no-5.docx", "JVBERg==")->code(), "not_allowed");
  EXPECT_FALSE(fs::exists(elsewhere));

  // A granted path with garbled data is refused before anything is written.
  EXPECT_EQ(write(chosen, "%%%=")->code(), "invalid_argument");
  EXPECT_EQ(slurp(chosen), "%PDF");
}

TEST_F(ExportFacilities, CancellingGrantsNothing) {
  auto answered = save("cancel");
  ASSERT_TRUE(answered->answered());
  EXPECT_EQ(answered->value(), nullptr);
  EXPECT_EQ(write(temp_.path() / "cancel", "JVBERg==")->code(), "not_allowed");
}

TEST_F(ExportFacilities, RefusesMalformedCalls) {
  EXPECT_EQ(testing::call(*dialog_, "save", {{"filters", "pdf"}})->code(), "invalid_argument");
  EXPECT_EQ(testing::call(*dialog_, "open", json::object())->code(), "unhandled");
  EXPECT_EQ(testing::call(*fs_, "write_file", {{"data", "JVBERg=="}})->code(), "invalid_argument");
  EXPECT_EQ(testing::call(*fs_, "open", {{"path", "/etc/passwd"}})->code(), "unhandled");
  EXPECT_EQ(testing::call(*fs_, "write", json::object())->code(), "unhandled");
}

TEST_F(ExportFacilities, AWriteThatFailsSaysSo) {
  // The writer chose a place whose folder has gone since.
  const fs::path chosen = temp_.path() / "gone" / "poem.pdf";
  ASSERT_EQ(save(chosen.string())->value(), chosen.string());
  EXPECT_EQ(write(chosen, "JVBERg==")->code(), "write_failed");
}

}  // namespace
}  // namespace lumeno::facilities
