// The token commands against a keyring that cannot serve them: no Secret Service on the bus,
// and a locked default collection. Each case runs this binary again in a child process with a
// bus of its own, so the shared keyring of the other tests is never locked or lost.

#include <glib.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/invoke_handler.h"
#include "atomic_store/tests/recording_reply.h"
#include "test_support/temp_dir.h"
#include "config/build_settings.h"

namespace lumeno::app {
namespace {

constexpr const char* kExpectVar = "LUMENO_KEYCHAIN_CHILD_EXPECT";
constexpr const char* kLockVar = "LUMENO_KEYCHAIN_CHILD_LOCK";

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
struct StrvFree {
  void operator()(gchar** v) const { g_strfreev(v); }
};

void lock_default_collection() {
  GError* raw = nullptr;
  std::unique_ptr<SecretService, GObjectUnref> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw));
  std::unique_ptr<GError, ErrorFree> error(raw);
  ASSERT_EQ(error, nullptr) << error->message;
  std::unique_ptr<SecretCollection, GObjectUnref> collection(
      secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  error.reset(raw);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_NE(collection, nullptr);
  GList one{collection.get(), nullptr, nullptr};
  secret_service_lock_sync(service.get(), &one, nullptr, nullptr, &raw);
  error.reset(raw);
  ASSERT_EQ(error, nullptr) << error->message;
  ASSERT_TRUE(secret_collection_get_locked(collection.get()));
}

// Runs only as the child of the cases below, which set the code every token command must give.
TEST(KeychainFailureChild, EveryTokenCommandGivesTheExpectedCode) {
  const char* expected = std::getenv(kExpectVar);
  if (expected == nullptr) GTEST_SKIP() << "runs only as the child of KeychainFailure";
  if (std::getenv(kLockVar) != nullptr) lock_default_collection();
  const std::string origin(config::kServiceOrigin);
  const nlohmann::json calls[][2] = {
      {"token_get", {{"origin", origin}}},
      {"token_set", {{"origin", origin}, {"token", "t"}}},
      {"token_clear", {{"origin", origin}}},
  };
  for (const auto& c : calls) {
    auto reply = std::make_shared<testing::RecordingReply>();
    ASSERT_TRUE(app_invoke_handler(shell::Call{c[0].get<std::string>(), c[1], reply}));
    const std::vector<testing::Answer> answers = reply->answers();
    ASSERT_EQ(answers.size(), 1u) << c[0];
    EXPECT_FALSE(answers[0].resolved) << c[0];
    EXPECT_EQ(answers[0].code, expected) << c[0];
  }
}

/// Runs the child case in `argv`'s process with the given extra environment; true when it passed.
bool child_passes(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& env) {
  std::unique_ptr<gchar*, StrvFree> envp(g_get_environ());
  for (const auto& [key, value] : env) envp.reset(g_environ_setenv(envp.release(), key.c_str(), value.c_str(), TRUE));
  std::vector<gchar*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  gint status = 0;
  GError* raw = nullptr;
  gboolean spawned = g_spawn_sync(nullptr, args.data(), envp.get(), G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                  nullptr, &status, &raw);
  std::unique_ptr<GError, ErrorFree> error(raw);
  EXPECT_TRUE(spawned) << (error ? error->message : "");
  return spawned && g_spawn_check_wait_status(status, nullptr);
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

const std::string kChildFilter = "--gtest_filter=KeychainFailureChild.*";

TEST(KeychainFailure, NoSecretServiceOnTheBusIsUnavailable) {
  test_support::TempDir scratch;
  const std::string bus = "unix:path=" + (scratch.path() / "no-bus").string();
  EXPECT_TRUE(child_passes({self_path(), kChildFilter},
                           {{kExpectVar, "keychain_unavailable"}, {"DBUS_SESSION_BUS_ADDRESS", bus}}));
}

TEST(KeychainFailure, LockedKeyringIsDeniedWithoutPrompting) {
  // A keyring daemon of the child's own, on a bus of its own, with its files in a scratch folder.
  test_support::TempDir scratch;
  const std::string script =
      "echo -n lumeno-child | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec \"$@\"";
  EXPECT_TRUE(child_passes({"dbus-run-session", "--", "sh", "-c", script, "sh", self_path(), kChildFilter},
                           {{kExpectVar, "keychain_denied"},
                            {kLockVar, "1"},
                            {"XDG_DATA_HOME", scratch.path().string()},
                            {"XDG_RUNTIME_DIR", scratch.path().string()}}));
}

}  // namespace
}  // namespace lumeno::app
