/*
 * Drives handle_app_command with recorded replies, a fake credential store and a temporary store
 * folder. Each test builds calls with make_call and reads the answers from a RecordingReply; the
 * fixture's counters show whether the keychain or the folder was reached. Token commands and
 * argument errors are read straight after the call, while claim, read and write answers are waited
 * for because they come from tasks. deps() is built anew for each call, yet refers to the same
 * store and staged pieces, so one command sees what an earlier one left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/invoke_handler.h"
#include "app/tests/fake_credential_store.h"
#include "atomic_store/tests/recording_reply.h"
#include "test_support/temp_dir.h"

namespace lumeno::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeCredentialStore;
using testing::make_call;
using testing::RecordingReply;

constexpr std::string_view kAllowed[] = {"https://desk.lumeno.app"};
constexpr const char* kOrigin = "https://desk.lumeno.app";
constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";

class CommandHandler : public ::testing::Test {
 protected:
  // The folder resolver counts its calls, so a test can prove that a rejected command never asked
  // for the folder.
  CommandDeps deps() {
    return {store_, {"com.lumeno.desktop", kAllowed}, [this]() -> Result<std::shared_ptr<const platform::DataFolder>> {
              ++dir_lookups_;
              return folder_;
            },
            staged_};
  }

  FakeCredentialStore store_;
  atomic_store::StagedPieces staged_;
  test_support::TempDir dir_;
  // Claimed from dir_, which must therefore be declared above it: members are initialised in
  // declaration order.
  Result<std::shared_ptr<const platform::DataFolder>> folder_ = platform::DataFolder::claim(dir_.path());
  int dir_lookups_ = 0;
};

TEST_F(CommandHandler, TakesOnlyTheExactNames) {
  // Near misses in case, spacing, punctuation and length; the origin and name sent with them are
  // valid, so only the command name can cause the refusal.
  const char* not_taken[] = {"Token_get", "TOKEN_GET", "token_get ", " token_get", "token-get", "tokenget",
                             "store_Read", "store_delete", "token", "", "event|listen", "token_get|x",
                             "store_stages", "store_write_piece", "store_pieces"};
  for (const char* name : not_taken) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_FALSE(handle_app_command(make_call(name, {{"origin", kOrigin}, {"name", kName}}, reply), deps())) << name;
    EXPECT_TRUE(reply->answers().empty()) << name << " must be left for the shell to reject";
  }
  EXPECT_EQ(store_.calls, 0);
  EXPECT_EQ(dir_lookups_, 0);
}

TEST_F(CommandHandler, ArgumentErrorsAreRejectedBeforeTheKeychainIsTouched) {
  struct Row {
    const char* command;
    nlohmann::json args;
  };
  // Covers missing arguments, wrong types, and a key in the wrong case: Origin does not count as
  // origin.
  const Row rows[] = {
      {"token_get", nlohmann::json::object()},
      {"token_get", {{"origin", 443}}},
      {"token_get", {{"Origin", kOrigin}}},
      {"token_set", {{"origin", kOrigin}}},
      {"token_set", {{"origin", kOrigin}, {"token", nullptr}}},
      {"token_set", {{"origin", kOrigin}, {"token", {{"v", 1}}}}},
      {"token_set", {{"token", "t"}}},
      {"token_set", {{"origin", false}, {"token", ""}}},
      {"token_clear", {{"origin", nlohmann::json::array({kOrigin})}}},
      {"store_read", nlohmann::json::object()},
      {"store_write", {{"name", kName}}},
  };
  for (const auto& row : rows) {
    auto reply = std::make_shared<RecordingReply>();
    // True even for bad arguments: the command was taken, and its one answer is the rejection.
    EXPECT_TRUE(handle_app_command(make_call(row.command, row.args, reply), deps()));
    ASSERT_EQ(reply->answers().size(), 1u) << row.command << " " << row.args.dump();
    EXPECT_EQ(reply->answers()[0].code, shell::kInvalidArgument) << row.command << " " << row.args.dump();
  }
  EXPECT_EQ(store_.calls, 0);
  EXPECT_EQ(dir_lookups_, 0);
  EXPECT_TRUE(store_.entries.empty());
}

TEST_F(CommandHandler, TokenCommandsAnswerBeforeReturning) {
  struct Step {
    const char* command;
    nlohmann::json args;
    nlohmann::json value;
    const char* code;
  };
  // The steps run in order on one store, so later ones see what earlier ones left. The token comes
  // back with its spaces intact, clearing twice succeeds, and an empty token for an origin outside
  // kAllowed gives empty_token, which shows that the token is checked before the origin.
  const Step steps[] = {
      {"token_get", {{"origin", kOrigin}}, nullptr, nullptr},
      {"token_set", {{"origin", kOrigin}, {"token", " a b "}, {"ignored", 1}}, nullptr, nullptr},
      {"token_get", {{"origin", kOrigin}, {"ignored", true}}, " a b ", nullptr},
      {"token_set", {{"origin", "https://other.example"}, {"token", ""}}, nullptr, "empty_token"},
      {"token_clear", {{"origin", kOrigin}}, nullptr, nullptr},
      {"token_clear", {{"origin", kOrigin}}, nullptr, nullptr},
      {"token_get", {{"origin", "http://localhost:3022"}}, nullptr, "invalid_origin"},
  };
  for (const auto& step : steps) {
    auto reply = std::make_shared<RecordingReply>();
    EXPECT_TRUE(handle_app_command(make_call(step.command, step.args, reply), deps()));
    const std::vector<testing::Answer> answers = reply->answers();
    ASSERT_EQ(answers.size(), 1u) << step.command;
    const testing::Answer& answer = answers[0];
    // A null code marks a step that must resolve with the given value.
    if (step.code) {
      EXPECT_FALSE(answer.resolved);
      EXPECT_EQ(answer.code, step.code) << step.command;
    } else {
      EXPECT_TRUE(answer.resolved) << step.command << ": " << answer.code;
      EXPECT_EQ(answer.value, step.value) << step.command;
    }
  }
}

TEST_F(CommandHandler, StoreCommandsRunAsTasks) {
  auto claim = std::make_shared<RecordingReply>();
  EXPECT_TRUE(handle_app_command(make_call("store_claim", nlohmann::json::object(), claim), deps()));
  // wait_first may yield nothing, so the result is tested before its members are read.
  auto claimed = claim->wait_first();
  ASSERT_TRUE(claimed && claimed->resolved) << (claimed ? claimed->code : "no answer");
  EXPECT_TRUE(claimed->value.is_null());

  auto write = std::make_shared<RecordingReply>();
  EXPECT_TRUE(handle_app_command(make_call("store_write", {{"name", kName}, {"contents", "{}"}}, write), deps()));
  auto written = write->wait_first();
  ASSERT_TRUE(written && written->resolved) << (written ? written->code : "no answer");

  auto read = std::make_shared<RecordingReply>();
  EXPECT_TRUE(handle_app_command(make_call("store_read", {{"name", kName}}, read), deps()));
  auto got = read->wait_first();
  ASSERT_TRUE(got && got->resolved);
  EXPECT_EQ(got->value, "{}");
  EXPECT_EQ(read->answers().size(), 1u);

  auto stage = std::make_shared<RecordingReply>();
  EXPECT_TRUE(handle_app_command(make_call("store_stage", {{"name", kName}, {"text", "[]"}}, stage), deps()));
  // Staging has answered by the time the call returns, so nothing is waited for; its value is then
  // handed to store_write_pieces.
  ASSERT_EQ(stage->answers().size(), 1u);
  ASSERT_TRUE(stage->answers()[0].resolved) << stage->answers()[0].code;
  auto pieces = std::make_shared<RecordingReply>();
  EXPECT_TRUE(handle_app_command(
      make_call("store_write_pieces", {{"name", kName}, {"pieces", {stage->answers()[0].value}}}, pieces), deps()));
  auto piecesWritten = pieces->wait_first();
  ASSERT_TRUE(piecesWritten && piecesWritten->resolved) << (piecesWritten ? piecesWritten->code : "no answer");
  // The earlier store_write left {} in this file, so [] proves that the staged text replaced it.
  EXPECT_EQ(test_support::slurp(dir_.path() / kName), "[]");
}

}  // namespace
}  // namespace lumeno::app
