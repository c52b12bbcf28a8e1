/*
 * Opens the dialog facility's save dialog for real and checks both what the page is answered and
 * what the shared SaveGrants then allow. A test sends a save, turns the main context until a file
 * chooser window is visible, inspects or changes it through GTK, and ends it with
 * gtk_dialog_response, as a button press would. Waiting on the reply turns the same context again
 * until the answer is in. A dialog left open would make the next save "dialog_busy", so the tests
 * answer each one they open.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "facilities/dialog_facility.h"
#include "facilities/fs_save_grants.h"
#include "facilities/tests/fake_shell.h"
#include "shell/gobject_ptr.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// The real save dialog on the test display: GTK's own file chooser stands in for the
// desktop's, since the private bus runs no portal.
class NativeSaveDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check()) << "needs a display (run under with-desktop.sh)"; }

  // A value in this variable scripts the dialog's answer in builds with test hooks; it is cleared
  // so that the chooser really opens.
  void SetUp() override {
    ::unsetenv("LUMENO_TEST_SAVE_DIALOG");
    // The facility shares this grants object with the fixture, so a test can see what an answer
    // has granted.
    facility_ = make_dialog_facility(grants_);
    facility_->start(services_);
  }

  /// Turns the main loop until the file chooser is on screen.
  static GtkWidget* wait_for_chooser() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Handles what is pending without blocking, so the deadline is looked at again after each
      // batch.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      GListModel* toplevels = gtk_window_get_toplevels();
      for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        // g_list_model_get_item hands over a reference. It is dropped at once because GTK keeps
        // its own on a toplevel, so the pointer returned below is borrowed and good only until the
        // window is destroyed.
        g_object_unref(window);
        if (GTK_IS_FILE_CHOOSER(window) && gtk_widget_get_visible(window)) return window;
      }
      g_usleep(5000);
    }
    return nullptr;
  }

  std::shared_ptr<testing::FakeReply> save() {
    return testing::call(*facility_, "save",
                         {{"defaultPath", folder_.path().string() + "/elegie-no-5.pdf"},
                          {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}});
  }

  // Members are destroyed in reverse order, so the facility goes before the services it was
  // started with.
  test_support::TempDir folder_;
  std::shared_ptr<SaveGrants> grants_ = std::make_shared<SaveGrants>();
  testing::FakeServices services_;
  std::unique_ptr<shell::Facility> facility_;
};

TEST_F(NativeSaveDialog, ProposesTheNameWithTheOneFilterAndCancelGivesNull) {
  auto reply = save();
  GtkWidget* chooser = wait_for_chooser();
  ASSERT_NE(chooser, nullptr);
  // The chooser is up but nobody has answered it, so the page must still be waiting.
  EXPECT_FALSE(reply->answered());

  // The name is a new string that the caller frees. Of the two filter getters below, the single
  // filter is borrowed, while the list is owned by the caller and needs the unref.
  shell::GCharPtr name(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(chooser)));
  EXPECT_STREQ(name.get(), "elegie-no-5.pdf");
  GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(chooser));
  ASSERT_NE(filter, nullptr);
  EXPECT_STREQ(gtk_file_filter_get_name(filter), "PDF");
  GListModel* filters = gtk_file_chooser_get_filters(GTK_FILE_CHOOSER(chooser));
  EXPECT_EQ(g_list_model_get_n_items(filters), 1u);
  g_object_unref(filters);

  // One dialog at a time.
  EXPECT_EQ(save()->code(), "dialog_busy");

  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(reply->wait());
  // Cancelling resolves with JSON null; a rejection would read as a "<rejected:...>" string here.
  EXPECT_EQ(reply->value(), nullptr);
  // Proposing a path grants nothing; only an accepted choice does.
  EXPECT_EQ(grants_->check(folder_.path().string() + "/elegie-no-5.pdf").error().code, "not_allowed");

  // Answered, the next export may open the dialog again.
  auto again = save();
  GtkWidget* second = wait_for_chooser();
  ASSERT_NE(second, nullptr);
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(again->wait());
  EXPECT_EQ(again->value(), nullptr);
}

TEST_F(NativeSaveDialog, TheWritersChoiceIsGrantedBeforeThePageHearsIt) {
  auto reply = save();
  GtkWidget* chooser = wait_for_chooser();
  ASSERT_NE(chooser, nullptr);
  // The accepted name differs from the proposed one, so the checks below can tell a grant for the
  // choice from a grant for the proposal.
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "chosen.pdf");
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(reply->wait());

  const std::string chosen = folder_.path().string() + "/chosen.pdf";
  EXPECT_EQ(reply->value(), chosen);
  // Checked without turning the main loop after the reply, since the page may write as soon as it
  // hears the path.
  EXPECT_TRUE(grants_->check(chosen));
  EXPECT_FALSE(grants_->check(folder_.path().string() + "/elegie-no-5.pdf"));
}

// Without a folder from the page the chooser must not open where the application happened to be
// started (the working directory), but in the writer's documents folder, or home without one.
TEST_F(NativeSaveDialog, StartsInTheDocumentsFolderOrHomeWithoutAFolderFromThePage) {
  const std::filesystem::path config = g_get_user_config_dir();
  std::filesystem::create_directories(config);
  const std::filesystem::path user_dirs = config / "user-dirs.dirs";
  const std::filesystem::path documents = folder_.path() / "Writing";
  std::filesystem::create_directory(documents);
  // The working directory becomes the temporary folder, which is neither expected result, so a
  // chooser that fell back to it would fail both cases.
  std::filesystem::current_path(folder_.path());

  struct Case {
    const char* name;
    std::filesystem::path documents_dir;
    std::string expected;
  };
  const Case cases[] = {
      {"documents folder", documents, documents.string()},
      {"documents folder missing", folder_.path() / "Gone", g_get_home_dir()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // GLib reads it again. GLib caches the special folders, hence the reload.
    std::ofstream(user_dirs) << "XDG_DOCUMENTS_DIR=\"" << c.documents_dir.string() << "\"\n";
    g_reload_user_special_dirs_cache();

    auto reply = testing::call(*facility_, "save", {{"defaultPath", "elegie-no-5.pdf"}});
    GtkWidget* chooser = wait_for_chooser();
    ASSERT_NE(chooser, nullptr);
    shell::GObjectPtr<GFile> folder(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(chooser)));
    ASSERT_TRUE(folder);
    shell::GCharPtr path(g_file_get_path(folder.get()));
    EXPECT_STREQ(path.get(), c.expected.c_str());
    // Closes this case's chooser, or the next save would be refused and the next search could find
    // the old window.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(reply->wait());
  }
  // The special folders are cached for the whole process, so the entry is taken out and the cache
  // read afresh for later tests.
  std::filesystem::remove(user_dirs);
  g_reload_user_special_dirs_cache();
}

}  // namespace
}  // namespace lumeno::facilities
