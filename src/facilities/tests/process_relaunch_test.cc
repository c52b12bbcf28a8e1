#include "facilities/process_relaunch.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

// The relaunch test runs this binary as a child; these variables tell the child which stage it
// is in, which application id to claim and where to write what it saw.
constexpr const char* kStage = "LUMENO_RELAUNCH_STAGE";
constexpr const char* kAppId = "LUMENO_RELAUNCH_APP_ID";
constexpr const char* kReport = "LUMENO_RELAUNCH_REPORT";
constexpr const char* kChildFilter = "--gtest_filter=ProcessRelaunchChild.*";

void report(const std::string& line) {
  std::ofstream out(std::getenv(kReport), std::ios::app);
  out << line << '\n';
}

// Registers the application id on the session bus: true when this process is the one instance.
bool register_as_primary(const char* id) {
  GApplication* app = g_application_new(id, G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  bool registered = g_application_register(app, nullptr, &error);
  g_clear_error(&error);
  bool primary = registered && !g_application_get_is_remote(app);
  // Kept alive on purpose: the application must hold its name until the process is replaced.
  return primary;
}

// Not a test of its own: the body of the child process that the relaunch test starts.
TEST(ProcessRelaunchChild, Stage) {
  const char* stage = std::getenv(kStage);
  if (stage == nullptr) GTEST_SKIP() << "runs only as the relaunch test's child";
  const char* id = std::getenv(kAppId);
  const bool primary = register_as_primary(id);
  report(std::string(stage) + (primary ? " primary" : " remote") + " pid " + std::to_string(::getpid()));
  if (std::string_view(stage) == "first") {
    // A forked child holding a copy of this process's bus socket keeps the connection, and with
    // it the name, alive past the exec: only an explicit release frees the name in time.
    if (::fork() == 0) {
      ::sleep(3);
      std::_Exit(0);
    }
    ::setenv(kStage, "second", 1);
    auto error = relaunch(*running_executable(), {kChildFilter});
    report("relaunch failed: " + error.code);
  }
  std::_Exit(0);
}

TEST(ProcessRelaunch, KnowsTheRunningExecutable) {
  ASSERT_TRUE(running_executable().has_value());
  EXPECT_TRUE(std::filesystem::exists(*running_executable()));
}

TEST(ProcessRelaunch, TheFreshStartIsTheOneInstance) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "needs a session bus (with-desktop.sh)";
  test_support::TempDir dir;
  const auto report_path = dir.path() / "report";
  const std::string id = "com.lumeno.relaunchtest.p" + std::to_string(::getpid());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(kStage, "first", 1);
    ::setenv(kAppId, id.c_str(), 1);
    ::setenv(kReport, report_path.c_str(), 1);
    std::string program = running_executable()->string();
    char* argv[] = {program.data(), const_cast<char*>(kChildFilter), nullptr};
    ::execv(program.c_str(), argv);
    std::_Exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string pid = std::to_string(child);
  // The same process, replaced in place, holds the name again: one instance before, one after.
  EXPECT_EQ(test_support::slurp(report_path), "first primary pid " + pid + "\nsecond primary pid " + pid + "\n");
}

}  // namespace
}  // namespace lumeno::facilities
