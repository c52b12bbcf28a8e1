#include "atomic_store/store_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "atomic_store/tests/recording_reply.h"
#include "test_support/temp_dir.h"

namespace lumeno::atomic_store {
namespace {

namespace fs = std::filesystem;
using lumeno::testing::Answer;
using lumeno::testing::make_call;
using lumeno::testing::RecordingReply;
using test_support::TempDir;

constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";

class StoreCommands : public ::testing::Test {
 protected:
  fs::path store() const { return root_.path() / "com.lumeno.desktop"; }

  StoreDirResolver resolver() {
    return [this]() -> Result<fs::path> {
      ++lookups_;
      return store();
    };
  }

  /// Runs one command and returns its only answer.
  Answer run(const std::string& command, nlohmann::json args, StoreDirResolver dir) {
    auto reply = std::make_shared<RecordingReply>();
    shell::Call call = make_call(command, std::move(args), reply);
    if (command == "store_read") store_read(call, std::move(dir));
    else store_write(call, std::move(dir));
    std::optional<Answer> first = reply->wait_first();
    EXPECT_TRUE(first.has_value()) << command << " never answered";
    EXPECT_EQ(reply->answers().size(), 1u) << command << " answered more than once";
    return first.value_or(Answer{});
  }

  TempDir root_;
  std::atomic<int> lookups_{0};
};

TEST_F(StoreCommands, WriteThenReadRoundTrip) {
  Answer missing = run("store_read", {{"name", kName}}, resolver());
  ASSERT_TRUE(missing.resolved);
  EXPECT_TRUE(missing.value.is_null());

  Answer written = run("store_write", {{"name", kName}, {"contents", "{\"docs\":[]}"}, {"extra", 1}}, resolver());
  ASSERT_TRUE(written.resolved) << written.code;
  EXPECT_TRUE(written.value.is_null());

  Answer read = run("store_read", {{"name", kName}}, resolver());
  ASSERT_TRUE(read.resolved) << read.code;
  EXPECT_EQ(read.value, "{\"docs\":[]}");
}

TEST_F(StoreCommands, ArgumentErrorsAreRejectedBeforeAnythingRuns) {
  struct Row {
    const char* command;
    nlohmann::json args;
  };
  const Row rows[] = {
      {"store_read", nlohmann::json::object()},
      {"store_read", {{"name", 7}}},
      {"store_read", {{"Name", kName}}},
      {"store_write", {{"name", kName}}},
      {"store_write", {{"name", kName}, {"contents", nullptr}}},
      {"store_write", {{"contents", "x"}}},
  };
  for (const auto& row : rows) {
    auto reply = std::make_shared<RecordingReply>();
    shell::Call call = make_call(row.command, row.args, reply);
    if (std::string(row.command) == "store_read") store_read(call, resolver());
    else store_write(call, resolver());
    // Answered before the call returns, so nothing was started.
    ASSERT_EQ(reply->answers().size(), 1u) << row.args.dump();
    EXPECT_FALSE(reply->answers()[0].resolved);
    EXPECT_EQ(reply->answers()[0].code, shell::kInvalidArgument) << row.args.dump();
  }
  EXPECT_EQ(lookups_.load(), 0);
  EXPECT_FALSE(fs::exists(store()));
}

TEST_F(StoreCommands, BadNamesAreRefusedFirstAndTouchNothing) {
  const char* bad[] = {"lumeno-desk-0123ABCD-89ef4567.json", "lumeno-desk-0123abcd-89ef4567.txt",
                       "../lumeno-desk-0123abcd-89ef4567.json", ".lumeno-desk-0123abcd-89ef4567.json.tmp"};
  StoreDirResolver no_dir = []() -> Result<fs::path> { return fail("store_no_dir"); };
  for (const char* name : bad) {
    for (const auto& dir : {resolver(), no_dir}) {
      Answer read = run("store_read", {{"name", name}}, dir);
      EXPECT_EQ(read.code, "store_bad_name") << name;
      Answer written = run("store_write", {{"name", name}, {"contents", "x"}}, dir);
      EXPECT_EQ(written.code, "store_bad_name") << name;
    }
  }
  EXPECT_EQ(lookups_.load(), 0);
  EXPECT_FALSE(fs::exists(store()));
  EXPECT_TRUE(fs::is_empty(root_.path()));
}

TEST_F(StoreCommands, NoDirectoryIsReportedAsSuch) {
  StoreDirResolver no_dir = []() -> Result<fs::path> { return fail("store_no_dir"); };
  EXPECT_EQ(run("store_read", {{"name", kName}}, no_dir).code, "store_no_dir");
  EXPECT_EQ(run("store_write", {{"name", kName}, {"contents", "x"}}, no_dir).code, "store_no_dir");
}

TEST_F(StoreCommands, FileFailuresAreStoreIo) {
  fs::create_directories(store());
  test_support::spit(store() / kName, "caf\xE9");
  EXPECT_EQ(run("store_read", {{"name", kName}}, resolver()).code, "store_io");
  fs::create_directory(store() / (std::string(".") + kName + ".tmp"));
  EXPECT_EQ(run("store_write", {{"name", kName}, {"contents", "x"}}, resolver()).code, "store_io");
  EXPECT_EQ(test_support::slurp(store() / kName), "caf\xE9");
}

TEST_F(StoreCommands, TaskThatCannotCompleteAnswersStoreIoOnce) {
  // Dropped by the pool before it ran.
  auto dropped = std::make_shared<RecordingReply>();
  store_write(make_call("store_write", {{"name", kName}, {"contents", "x"}}, dropped), resolver(),
              [](std::function<void()>) {});
  ASSERT_EQ(dropped->answers().size(), 1u);
  EXPECT_EQ(dropped->answers()[0].code, "store_io");
  EXPECT_FALSE(fs::exists(store()));

  // Failed abnormally while it ran.
  StoreDirResolver throwing = []() -> Result<fs::path> { throw std::runtime_error("no memory"); };
  const BlockingRunner inline_runner = [](std::function<void()> task) { task(); };
  for (const char* command : {"store_read", "store_write"}) {
    auto reply = std::make_shared<RecordingReply>();
    shell::Call call = make_call(command, {{"name", kName}, {"contents", "x"}}, reply);
    if (std::string(command) == "store_read") store_read(call, throwing, inline_runner);
    else store_write(call, throwing, inline_runner);
    ASSERT_EQ(reply->answers().size(), 1u) << command;
    EXPECT_EQ(reply->answers()[0].code, "store_io") << command;
  }
}

}  // namespace
}  // namespace lumeno::atomic_store
