// The native commands against the real Secret Service (gnome-keyring on a private session bus)
// and the real application data directory. Run under scripts/with-desktop.sh.

#include <glib.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/invoke_handler.h"
#include "test_support/temp_dir.h"
#include "config/build_settings.h"
#include "platform/credential_store.h"
#include "platform/data_dir.h"

namespace lumeno::app {
namespace {

namespace fs = std::filesystem;

/// A reply channel that records its answers and stops a GMainLoop, from whichever thread
/// answers. The stop is queued as an idle source, so an answer given before the loop runs
/// (the token commands answer inline) still ends the loop once it starts.
class LoopReply final : public shell::ReplyChannel {
 public:
  static gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }

  explicit LoopReply(GMainLoop* loop) : loop_(g_main_loop_ref(loop)) {}
  ~LoopReply() override { g_main_loop_unref(loop_); }
  void resolve(nlohmann::json value) override { finish(true, std::move(value), {}); }
  void reject(std::string code) override { finish(false, nullptr, std::move(code)); }

  bool resolved = false;
  nlohmann::json value;
  std::string code;
  std::atomic<int> answers{0};

 private:
  void finish(bool ok, nlohmann::json v, std::string c) {
    if (answers++ == 0) {
      resolved = ok;
      value = std::move(v);
      code = std::move(c);
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, quit_loop, g_main_loop_ref(loop_), reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
  }
  GMainLoop* loop_;
};

constexpr guint kAnswerDeadlineSeconds = 60;

struct LoopUnref {
  void operator()(GMainLoop* l) const { g_main_loop_unref(l); }
};

/// Calls a command through the application's handler and spins the main loop until it answers.
std::shared_ptr<LoopReply> call(const std::string& name, nlohmann::json args) {
  std::unique_ptr<GMainLoop, LoopUnref> loop(g_main_loop_new(nullptr, FALSE));
  auto reply = std::make_shared<LoopReply>(loop.get());
  EXPECT_TRUE(app_invoke_handler(shell::Call{name, std::move(args), reply})) << name;
  // A safety net only: a call that never answers fails below instead of hanging the run.
  guint guard = g_timeout_add_seconds(kAnswerDeadlineSeconds, LoopReply::quit_loop, loop.get());
  g_main_loop_run(loop.get());
  if (reply->answers.load() > 0) g_source_remove(guard);
  EXPECT_EQ(reply->answers.load(), 1) << name;
  return reply;
}

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

/// How many keyring items, of any schema, carry the service and account of `origin`'s token.
int entries_for(const std::string& service, const std::string& origin) {
  const std::string account = "lumeno.session_token@" + origin;
  std::unique_ptr<GHashTable, HashTableUnref> attributes(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(attributes.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(attributes.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  GError* raw = nullptr;
  std::unique_ptr<GList, ItemListFree> items(
      secret_password_searchv_sync(nullptr, attributes.get(), SECRET_SEARCH_ALL, nullptr, &raw));
  std::unique_ptr<GError, ErrorFree> error(raw);
  EXPECT_EQ(error, nullptr) << (error ? error->message : "");
  return static_cast<int>(g_list_length(items.get()));
}

const std::string kOrigin(config::kServiceOrigin);
const std::string kService(config::kIdentifier);

// --- token commands through the application's handler (the only test on the build's account)

TEST(NativeTokenCommands, RoundTripReplaceAndClearAgainstTheKeyring) {
  ASSERT_TRUE(call("token_clear", {{"origin", kOrigin}})->resolved);

  auto before = call("token_get", {{"origin", kOrigin}});
  ASSERT_TRUE(before->resolved) << before->code;
  EXPECT_TRUE(before->value.is_null());

  // No token key: refused by the argument reader, nothing written.
  auto missing = call("token_set", {{"origin", kOrigin}});
  EXPECT_EQ(missing->code, "invalid_argument");
  EXPECT_EQ(entries_for(kService, kOrigin), 0);

  const std::string first = R"({"v":1,"token":"  first token  ","userId":"7"})";
  const std::string second = "  spaces  and\ttabs  ";
  ASSERT_TRUE(call("token_set", {{"origin", kOrigin}, {"token", first}})->resolved);
  EXPECT_EQ(call("token_get", {{"origin", kOrigin}})->value, first);
  auto replaced = call("token_set", {{"origin", kOrigin}, {"token", second}});
  ASSERT_TRUE(replaced->resolved) << replaced->code;
  EXPECT_EQ(entries_for(kService, kOrigin), 1) << "a second set must replace, not add";
  EXPECT_EQ(call("token_get", {{"origin", kOrigin}})->value, second);

  // Refusals name only code words.
  EXPECT_EQ(call("token_set", {{"origin", kOrigin + "/"}, {"token", ""}})->code, "empty_token");
  EXPECT_EQ(call("token_get", {{"origin", kOrigin + "/"}})->code, "invalid_origin");
  EXPECT_EQ(call("token_get", {{"origin", kOrigin}})->value, second) << "refused calls change nothing";

  ASSERT_TRUE(call("token_clear", {{"origin", kOrigin}})->resolved);
  EXPECT_EQ(entries_for(kService, kOrigin), 0);
  auto again = call("token_clear", {{"origin", kOrigin}});
  EXPECT_TRUE(again->resolved) << again->code;
  EXPECT_TRUE(call("token_get", {{"origin", kOrigin}})->value.is_null());
}

// --- the keyring backend on accounts of its own (parallel-safe: one service name per test)

class SecretServiceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = "com.lumeno.desktop.test." + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    key_ = {service_, "lumeno.session_token@" + std::string(kTestOrigin)};
  }
  void TearDown() override { (void)store_->erase(key_); }

  TokenSettings settings() const { return {service_, kAllowed}; }

  static constexpr std::string_view kTestOrigin = "https://desk.lumeno.app";
  static constexpr std::string_view kAllowed[] = {kTestOrigin};
  std::string service_;
  platform::CredentialKey key_;
  std::unique_ptr<platform::CredentialStore> store_ = platform::make_system_credential_store();
};

TEST_F(SecretServiceStore, NeverStoredOriginReadsAsNull) {
  Result<nlohmann::json> got = token_get(settings(), *store_, kTestOrigin);
  ASSERT_TRUE(got.ok()) << got.error().code;
  EXPECT_TRUE(got->is_null());
}

TEST_F(SecretServiceStore, TwoSetsLeaveOneEntryHoldingTheSecond) {
  ASSERT_TRUE(token_set(settings(), *store_, kTestOrigin, "one").ok());
  ASSERT_TRUE(token_set(settings(), *store_, kTestOrigin, " two ").ok());
  EXPECT_EQ(entries_for(service_, std::string(kTestOrigin)), 1);
  EXPECT_EQ(*token_get(settings(), *store_, kTestOrigin), " two ");
}

TEST_F(SecretServiceStore, ClearTwiceSucceeds) {
  ASSERT_TRUE(token_set(settings(), *store_, kTestOrigin, "x").ok());
  EXPECT_TRUE(token_clear(settings(), *store_, kTestOrigin).ok());
  EXPECT_TRUE(token_clear(settings(), *store_, kTestOrigin).ok());
  EXPECT_EQ(entries_for(service_, std::string(kTestOrigin)), 0);
}

TEST_F(SecretServiceStore, SecretThatIsNotUtf8IsRefusedOnRead) {
  ASSERT_EQ(store_->store(key_, "caf\xE9"), platform::CredentialOutcome::ok);
  Result<nlohmann::json> got = token_get(settings(), *store_, kTestOrigin);
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.error().code, "keychain_failed");
}

// --- store commands through the application's handler, in the real data directory

TEST(NativeStoreCommands, WriteAndReadInTheApplicationDataDirectory) {
  const fs::path dir = *platform::app_data_dir();
  const std::string name = "lumeno-desk-f00dcafe-0000beef.json";
  const std::string contents = "{\"documents\":[],\"t\":\"caf\xC3\xA9\"}";

  auto nothing = call("store_read", {{"name", name}});
  ASSERT_TRUE(nothing->resolved) << nothing->code;
  EXPECT_TRUE(nothing->value.is_null());

  auto written = call("store_write", {{"name", name}, {"contents", contents}});
  ASSERT_TRUE(written->resolved) << written->code;
  EXPECT_TRUE(written->value.is_null());
  EXPECT_EQ(test_support::slurp(dir / name), contents);
  EXPECT_EQ(test_support::mode_of(dir / name) & 0077u, 0u);
  EXPECT_FALSE(fs::exists(dir / ("." + name + ".tmp")));

  auto read = call("store_read", {{"name", name}, {"extra", "ignored"}});
  ASSERT_TRUE(read->resolved) << read->code;
  EXPECT_EQ(read->value, contents);

  EXPECT_EQ(call("store_read", {{"name", "lumeno-desk-F00DCAFE-0000beef.json"}})->code, "store_bad_name");
  EXPECT_EQ(call("store_write", {{"name", name}})->code, "invalid_argument");
  fs::remove(dir / name);
}

TEST(NativeStoreCommands, StagedPiecesWriteTheFileInTheApplicationDataDirectory) {
  const fs::path dir = *platform::app_data_dir();
  // A name of its own: the tests run side by side in one data directory.
  const std::string name = "lumeno-desk-f00dcafe-0000face.json";
  std::vector<nlohmann::json> ids;
  for (const char* text : {"{\"t\":\"", "caf\xC3\xA9", "\"}"}) {
    auto staged = call("store_stage", {{"name", name}, {"text", text}});
    ASSERT_TRUE(staged->resolved) << staged->code;
    ids.push_back(staged->value);
  }
  auto written = call("store_write_pieces", {{"name", name}, {"pieces", ids}});
  ASSERT_TRUE(written->resolved) << written->code;
  EXPECT_EQ(test_support::slurp(dir / name), "{\"t\":\"caf\xC3\xA9\"}");
  EXPECT_EQ(test_support::mode_of(dir / name) & 0077u, 0u);

  EXPECT_EQ(call("store_write_pieces", {{"name", name}, {"pieces", {ids[0], 999999999}}})->code, "store_piece_unknown");
  EXPECT_EQ(test_support::slurp(dir / name), "{\"t\":\"caf\xC3\xA9\"}");
  fs::remove(dir / name);
}

}  // namespace
}  // namespace lumeno::app
