/*
 * Runs the store commands from call to answer against a temporary folder, then checks both the
 * answer and the files on disk. The fixture's run() starts a command with a recording reply, waits
 * for the first answer and checks that there is just one. Commands share the fixture's staged
 * pieces and its claimed folder, so ids from one command can be named by the next. A counter of
 * folder lookups lets tests prove that a refusal came before the folder was touched. Tests of
 * dropped or throwing tasks pass their own runner and call the commands directly.
 */
#include "atomic_store/store_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "atomic_store/tests/recording_reply.h"
#include "test_support/temp_dir.h"

namespace lumeno::atomic_store {
namespace {

namespace fs = std::filesystem;
using lumeno::testing::Answer;
using lumeno::testing::make_call;
using lumeno::testing::RecordingReply;
using test_support::TempDir;

// A well-formed store name. The bad names further down differ from it in one respect each.
constexpr const char* kName = "lumeno-desk-0123abcd-89ef4567.json";

using Claimed = Result<std::shared_ptr<const platform::DataFolder>>;

// Holds what the commands of one session share. Members are destroyed in reverse order, so the
// folder claim is released before root_ goes. The resolvers capture this fixture and must not be
// used after it.
class StoreCommands : public ::testing::Test {
 protected:
  // Only builds the path. The folder is not created here, so a test can take its absence as proof
  // that no command reached the disk.
  fs::path store() const { return root_.path() / "com.lumeno.desktop"; }

  /// This process's folder, claimed on the first lookup, as the application's is.
  StoreDirResolver resolver() {
    return [this]() -> Claimed {
      // Counts every lookup, also those answered from the folder already claimed, so an unchanged
      // count means the resolver was not asked.
      ++lookups_;
      // Commands may call the resolver from another thread, so the check and the claim must be one
      // step.
      std::lock_guard lock(claim_mutex_);
      // The claim is kept and shared, because a second claim on the folder is refused while the
      // first is alive. A failed claim is not stored, so the next lookup tries again.
      if (!folder_) {
        Claimed claimed = platform::DataFolder::claim(store());
        if (!claimed) return claimed;
        folder_ = *claimed;
      }
      return folder_;
    };
  }

  /// Starts one command the way the command handler does.
  void start(const shell::Call& call, StoreDirResolver dir) {
    // Staging takes no folder: pieces live in memory only, and dir is ignored for it. Any name not
    // listed falls through to store_write_pieces.
    if (call.name == "store_claim") store_claim(call, std::move(dir));
    else if (call.name == "store_read") store_read(call, std::move(dir));
    else if (call.name == "store_write") store_write(call, std::move(dir));
    else if (call.name == "store_stage") store_stage(call, staged_);
    else store_write_pieces(call, staged_, std::move(dir));
  }

  /// Runs one command and returns its only answer.
  Answer run(const std::string& command, nlohmann::json args, StoreDirResolver dir) {
    auto reply = std::make_shared<RecordingReply>();
    shell::Call call = make_call(command, std::move(args), reply);
    start(call, std::move(dir));
    // The answer may come from another thread, so it has to be waited for before the answers are
    // counted.
    std::optional<Answer> first = reply->wait_first();
    EXPECT_TRUE(first.has_value()) << command << " never answered";
    EXPECT_EQ(reply->answers().size(), 1u) << command << " answered more than once";
    // With no answer, this gives an unresolved one with an empty code, so the caller's own checks
    // fail too instead of reading an empty optional.
    return first.value_or(Answer{});
  }

  /// Stages each text for `name` and gives the ids in the same order.
  std::vector<std::uint64_t> stage_all(const std::string& name, const std::vector<std::string>& texts) {
    std::vector<std::uint64_t> ids;
    for (const std::string& text : texts) {
      // Each stage is answered before the next starts, so ids line up with texts.
      Answer staged = run("store_stage", {{"name", name}, {"text", text}}, resolver());
      EXPECT_TRUE(staged.resolved) << staged.code;
      EXPECT_TRUE(staged.value.is_number_unsigned()) << staged.value.dump();
      // A 0 takes the place of a missing id, which keeps later ids at the index of their text.
      ids.push_back(staged.value.is_number_unsigned() ? staged.value.get<std::uint64_t>() : 0);
    }
    return ids;
  }

  TempDir root_;
  // Atomic because resolvers may run on a command's thread while the test reads it.
  std::atomic<int> lookups_{0};
  std::mutex claim_mutex_;
  // Keeps the claim alive for the whole test once made. The test of a second holder relies on
  // this.
  std::shared_ptr<const platform::DataFolder> folder_;
  // Outlives the single commands, which is how a write finds the pieces staged by earlier ones.
  StagedPieces staged_;
};

// Reading a file that does not exist is not an error: it resolves with null, which the page can
// tell apart from a string. The write also carries an unknown key, which is ignored.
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

// Follows one file through a full write, a partial change, a failed write and a fresh start,
// checking the bytes on disk after each.
TEST_F(StoreCommands, StagedPiecesAreWrittenWholeInTheOrderNamed) {
  const std::string big(300 * 1024, 'w');
  const std::vector<std::uint64_t> ids = stage_all(kName, {"{\"a\":\"", big, "caf\xC3\xA9 \xF0\x9F\x8C\x99", "\"}", ""});
  // ids[1] is named twice and ids[4] is the empty text, so the file holds the big text twice and
  // the empty piece leaves no trace.
  Answer written = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], ids[1], ids[4], ids[2], ids[1], ids[3]}}},
                       resolver());
  ASSERT_TRUE(written.resolved) << written.code;
  // It carried no new piece, so it names none.
  EXPECT_EQ(written.value, nlohmann::json::array());
  const std::string first = "{\"a\":\"" + big + "caf\xC3\xA9 \xF0\x9F\x8C\x99" + big + "\"}";
  EXPECT_EQ(test_support::slurp(store() / kName), first);
  // Only the owner may read or write the file.
  EXPECT_EQ(test_support::mode_of(store() / kName), 0600u);
  // The temporary file beside the target must be gone once the write has been answered.
  EXPECT_FALSE(fs::exists(store() / (std::string(".") + kName + ".tmp")));
  EXPECT_EQ(run("store_read", {{"name", kName}}, resolver()).value, first);

  // The next write names the pieces it keeps and stages only what changed.
  const std::vector<std::uint64_t> changed = stage_all(kName, {"\"b\":1}"});
  // Leaves out ids[2] and ids[4], which drops them. The joined text is not valid JSON, and the
  // write still succeeds: pieces are joined as bytes, not parsed.
  Answer second = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], ids[1], ids[3], changed[0]}}}, resolver());
  ASSERT_TRUE(second.resolved) << second.code;
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":\"" + big + "\"}\"b\":1}");

  // The piece the second write left out is gone; naming it changes nothing on disk and is
  // answered before any directory lookup.
  const int lookups = lookups_.load();
  Answer unknown = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], ids[2]}}}, resolver());
  EXPECT_EQ(unknown.code, "store_piece_unknown");
  EXPECT_EQ(lookups_.load(), lookups);
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":\"" + big + "\"}\"b\":1}");
  // Everything the file held went with it: the page stages the file again.
  EXPECT_EQ(run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0]}}}, resolver()).code, "store_piece_unknown");
  const std::vector<std::uint64_t> again = stage_all(kName, {"{}"});
  ASSERT_TRUE(run("store_write_pieces", {{"name", kName}, {"pieces", again}}, resolver()).resolved);
  EXPECT_EQ(test_support::slurp(store() / kName), "{}");
}

// A write carries the texts of its new pieces itself, in one call: the file is written from
// them and the held pieces it names, and the answer gives each carried text's id, in order, so
// the next write names it as any staged piece.
TEST_F(StoreCommands, AWriteCarriesItsNewPiecesAndAnswersTheirIds) {
  const std::vector<std::uint64_t> ids = stage_all(kName, {"{\"a\":", "}"});
  // In the pieces array a number names a held piece and a string is the text of a new one. Both
  // kinds keep their place in the order.
  Answer first = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], "\"caf\xC3\xA9\"", ids[1]}}}, resolver());
  ASSERT_TRUE(first.resolved) << first.code;
  ASSERT_TRUE(first.value.is_array()) << first.value.dump();
  // One text was carried, so one id comes back; the held pieces named beside it are not repeated
  // in the answer.
  ASSERT_EQ(first.value.size(), 1u);
  const std::uint64_t cafe = first.value[0].get<std::uint64_t>();
  EXPECT_NE(cafe, ids[0]);
  EXPECT_NE(cafe, ids[1]);
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":\"caf\xC3\xA9\"}");

  // The carried piece is held like a staged one; a text carried twice is held twice.
  Answer second = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], cafe, ",\"b\":", "[]", ",\"c\":", "[]", ids[1]}}},
                      resolver());
  ASSERT_TRUE(second.resolved) << second.code;
  ASSERT_EQ(second.value.size(), 4u) << second.value.dump();
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":\"caf\xC3\xA9\",\"b\":[],\"c\":[]}");
  const std::vector<std::uint64_t> carried = second.value.get<std::vector<std::uint64_t>>();
  // carried[1] is the id of the first "[]", so this also proves that ids are answered in the order
  // of the texts.
  Answer third = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], carried[1], ids[1]}}}, resolver());
  ASSERT_TRUE(third.resolved) << third.code;
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":[]}");

  // Beside a piece the host does not hold, nothing is written and nothing stays held.
  Answer unknown = run("store_write_pieces", {{"name", kName}, {"pieces", {ids[0], "1", 987654321u}}}, resolver());
  EXPECT_EQ(unknown.code, "store_piece_unknown");
  EXPECT_EQ(test_support::slurp(store() / kName), "{\"a\":[]}");
  EXPECT_EQ(staged_.held_bytes(kName), 0u);
}

// Carried pieces count against the staged pieces' bounds as staged ones do: past them the
// write is refused before anything is written, and the file's pieces are dropped.
TEST_F(StoreCommands, CarriedPiecesAreBoundedAsStagedOnesAre) {
  StagedLimits limits;
  limits.max_bytes = 8;
  StagedPieces small(limits);
  // Calls the command directly, since start() would use the fixture's own pieces and not the small
  // ones.
  const auto write = [&](nlohmann::json pieces) {
    auto reply = std::make_shared<RecordingReply>();
    store_write_pieces(make_call("store_write_pieces", {{"name", kName}, {"pieces", std::move(pieces)}}, reply), small,
                       resolver());
    return reply->wait_first().value_or(Answer{});
  };
  // 3 + 2 bytes fit within the limit of 8.
  ASSERT_TRUE(write(nlohmann::json::array({"[1,", "2]"})).resolved);
  EXPECT_EQ(test_support::slurp(store() / kName), "[1,2]");
  // 5 + 6 bytes are 11, past the limit even without the 5 already held. The file on disk keeps its
  // earlier text.
  EXPECT_EQ(write(nlohmann::json::array({"[1,2,", "3,4,5]"})).code, "store_too_large");
  EXPECT_EQ(test_support::slurp(store() / kName), "[1,2]");
  EXPECT_EQ(small.held_bytes(kName), 0u);
}

TEST_F(StoreCommands, ArgumentErrorsAreRejectedBeforeAnythingRuns) {
  struct Row {
    const char* command;
    nlohmann::json args;
  };
  // Keys are matched by exact case. A part must be a non-negative integer, and 2^53 is already
  // refused. A stamp must be a string, and a part after the first needs one. Entries of pieces may
  // be non-negative integers or strings, nothing else, and one wrong entry refuses the whole call.
  const Row rows[] = {
      {"store_read", nlohmann::json::object()},
      {"store_read", {{"name", 7}}},
      {"store_read", {{"Name", kName}}},
      {"store_read", {{"name", kName}, {"part", -1}}},
      {"store_read", {{"name", kName}, {"part", 1.5}}},
      {"store_read", {{"name", kName}, {"part", "0"}}},
      {"store_read", {{"name", kName}, {"part", 9007199254740992ull}}},
      {"store_read", {{"name", kName}, {"part", 0}, {"stamp", 7}}},
      {"store_read", {{"name", kName}, {"part", 1}}},
      {"store_write", {{"name", kName}}},
      {"store_write", {{"name", kName}, {"contents", nullptr}}},
      {"store_write", {{"contents", "x"}}},
      {"store_stage", {{"name", kName}}},
      {"store_stage", {{"name", kName}, {"text", 3}}},
      {"store_stage", {{"text", "x"}}},
      {"store_write_pieces", {{"name", kName}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", 1}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", {1, -2}}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", {1.5}}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", {nullptr}}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", {true}}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", nlohmann::json::array({1, {{"text", "x"}}})}}},
      {"store_write_pieces", {{"name", kName}, {"pieces", nlohmann::json::array({"x", nlohmann::json::array({"y"})})}}},
      {"store_write_pieces", {{"pieces", nlohmann::json::array()}}},
  };
  for (const auto& row : rows) {
    auto reply = std::make_shared<RecordingReply>();
    // Calls start() and not run(), because the next check must see the answer without waiting.
    start(make_call(row.command, row.args, reply), resolver());
    // Answered before the call returns, so nothing was started.
    ASSERT_EQ(reply->answers().size(), 1u) << row.args.dump();
    EXPECT_FALSE(reply->answers()[0].resolved);
    EXPECT_EQ(reply->answers()[0].code, shell::kInvalidArgument) << row.args.dump();
  }
  // No row got as far as asking for the folder, so none was created either.
  EXPECT_EQ(lookups_.load(), 0);
  EXPECT_FALSE(fs::exists(store()));
}

TEST_F(StoreCommands, BadNamesAreRefusedFirstAndTouchNothing) {
  // In order: upper-case hex digits, another extension, a path that leaves the folder, and the
  // name of the temporary file a write uses.
  const char* bad[] = {"lumeno-desk-0123ABCD-89ef4567.json", "lumeno-desk-0123abcd-89ef4567.txt",
                       "../lumeno-desk-0123abcd-89ef4567.json", ".lumeno-desk-0123abcd-89ef4567.json.tmp"};
  // With this resolver any lookup would answer store_no_dir, so getting store_bad_name shows that
  // the name is checked first.
  StoreDirResolver no_dir = []() -> Claimed { return fail("store_no_dir"); };
  for (const char* name : bad) {
    for (const auto& dir : {resolver(), no_dir}) {
      Answer read = run("store_read", {{"name", name}}, dir);
      EXPECT_EQ(read.code, "store_bad_name") << name;
      Answer written = run("store_write", {{"name", name}, {"contents", "x"}}, dir);
      EXPECT_EQ(written.code, "store_bad_name") << name;
      Answer staged = run("store_stage", {{"name", name}, {"text", "x"}}, dir);
      EXPECT_EQ(staged.code, "store_bad_name") << name;
      Answer pieces = run("store_write_pieces", {{"name", name}, {"pieces", {"a carried piece"}}}, dir);
      EXPECT_EQ(pieces.code, "store_bad_name") << name;
      // Neither the staged text nor the carried one may be held under a name that can never be
      // written.
      EXPECT_EQ(staged_.held_bytes(name), 0u) << name;
    }
  }
  // Counts the fixture's resolver only; the other one is covered by its error code.
  EXPECT_EQ(lookups_.load(), 0);
  EXPECT_FALSE(fs::exists(store()));
  EXPECT_TRUE(fs::is_empty(root_.path()));
}

/// A part as the page receives it: a line of JSON facts, then the text.
struct Part {
  nlohmann::json facts;
  std::string text;
};

Part part_of(const Answer& answer) {
  // get_ref throws if the answer is not a string, so a null or an error answer fails here and not
  // later with odd text.
  const std::string& reply = answer.value.get_ref<const std::string&>();
  const std::size_t line_end = reply.find('\n');
  EXPECT_NE(line_end, std::string::npos);
  // Only the first line break separates facts from text. Later ones belong to the file's contents.
  return {nlohmann::json::parse(reply.substr(0, line_end)), reply.substr(line_end + 1)};
}

TEST_F(StoreCommands, ReadsALargeFileInPartsOfAboutOneMebibyte) {
  // A three-byte character straddles the first cut: it goes with the first part, whole.
  constexpr std::size_t kMebibyte = 1 << 20;
  // The opening is 6 bytes, so the a's end one byte short of a mebibyte and the three-byte
  // character takes offsets 1 MiB - 1 to 1 MiB + 1. A cut at exactly 1 MiB would split it.
  std::string text = "{\"t\":\"" + std::string(kMebibyte - 7, 'a') + "\xE2\x80\x94" + std::string(kMebibyte, 'b') + "\"}";
  ASSERT_TRUE(run("store_write", {{"name", kName}, {"contents", text}}, resolver()).resolved);

  Answer answer = run("store_read", {{"name", kName}, {"part", 0}}, resolver());
  ASSERT_TRUE(answer.resolved) << answer.code;
  Part first = part_of(answer);
  // The size is in bytes, not characters.
  EXPECT_EQ(first.facts.at("size").get<std::uint64_t>(), text.size());
  ASSERT_EQ(first.facts.at("count").get<std::uint64_t>(), 3u);
  std::string joined = first.text;
  std::vector<std::size_t> sizes{first.text.size()};
  for (int index = 1; index < 3; ++index) {
    // Later parts send back the stamp of part 0, which ties them to the file that the first part
    // came from.
    Answer next = run("store_read", {{"name", kName}, {"part", index}, {"stamp", first.facts.at("stamp")}}, resolver());
    ASSERT_TRUE(next.resolved) << next.code;
    Part part = part_of(next);
    joined += part.text;
    sizes.push_back(part.text.size());
  }
  EXPECT_EQ(joined, text);
  // The first part runs 2 bytes over to finish the character. The second still ends at 2 MiB, so
  // it is 2 bytes short: the cuts do not drift. The last part is the remaining two b's and the
  // closing quote and brace.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kMebibyte + 2, kMebibyte - 2, 4}));
}

TEST_F(StoreCommands, APartAskedOfAReplacedFileIsRefused) {
  // Both texts are 3 MiB, so part 1 exists in either and the size alone cannot reveal the change.
  ASSERT_TRUE(run("store_write", {{"name", kName}, {"contents", std::string(3 << 20, 'x')}}, resolver()).resolved);
  Answer answer = run("store_read", {{"name", kName}, {"part", 0}}, resolver());
  ASSERT_TRUE(answer.resolved) << answer.code;
  Part first = part_of(answer);
  ASSERT_TRUE(run("store_write", {{"name", kName}, {"contents", std::string(3 << 20, 'y')}}, resolver()).resolved);
  Answer second = run("store_read", {{"name", kName}, {"part", 1}, {"stamp", first.facts.at("stamp")}}, resolver());
  EXPECT_EQ(second.code, "store_changed");
}

TEST_F(StoreCommands, PartsOfAMissingFileOrUnderABadName) {
  Answer missing = run("store_read", {{"name", kName}, {"part", 0}}, resolver());
  ASSERT_TRUE(missing.resolved) << missing.code;
  EXPECT_TRUE(missing.value.is_null());
  // With a stamp, the caller claims to have seen the file already, so its absence counts as a
  // change and not as a null answer.
  Answer gone = run("store_read", {{"name", kName}, {"part", 0}, {"stamp", "1:2:3:4.5:6.7"}}, resolver());
  EXPECT_EQ(gone.code, "store_changed");
  Answer bad = run("store_read", {{"name", "../lumeno-desk-0123abcd-89ef4567.json"}, {"part", 0}}, resolver());
  EXPECT_EQ(bad.code, "store_bad_name");
  // One lookup for each of the two well-formed names; the bad name was refused without one.
  EXPECT_EQ(lookups_.load(), 2);
}

// Another session of the application holds the folder: the page of this one learns so from
// every command, and nothing it asks to write reaches the folder.
TEST_F(StoreCommands, ASecondHolderOfTheFolderIsRefusedAndWritesNothing) {
  // The first write makes the claim, and folder_ holds it for the rest of the test.
  ASSERT_TRUE(run("store_write", {{"name", kName}, {"contents", "the first session's words"}}, resolver()).resolved);
  EXPECT_TRUE(run("store_claim", nlohmann::json::object(), resolver()).resolved);
  // Staging needs no folder, so it works for either session. The pieces must be held, or the write
  // below would answer store_piece_unknown before it met the lock.
  const std::vector<std::uint64_t> ids = stage_all(kName, {"the second ", "session's words"});

  // Claims anew on each call and never sees folder_, so it meets the lock as a second session
  // would.
  StoreDirResolver second = [this]() -> Claimed { return platform::DataFolder::claim(store()); };
  EXPECT_EQ(run("store_claim", nlohmann::json::object(), second).code, "store_locked");
  EXPECT_EQ(run("store_read", {{"name", kName}}, second).code, "store_locked");
  EXPECT_EQ(run("store_read", {{"name", kName}, {"part", 0}}, second).code, "store_locked");
  EXPECT_EQ(run("store_write", {{"name", kName}, {"contents", "the second session's words"}}, second).code, "store_locked");
  EXPECT_EQ(run("store_write_pieces", {{"name", kName}, {"pieces", ids}}, second).code, "store_locked");

  EXPECT_EQ(test_support::slurp(store() / kName), "the first session's words");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(store())) names.push_back(entry.path().filename().string());
  // Directory iteration has no set order, so the names are sorted before they are compared. The
  // exact list also rules out a temporary file left by a refused write.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{kName, std::string(platform::kLockFileName)}));
}

TEST_F(StoreCommands, NoDirectoryIsReportedAsSuch) {
  StoreDirResolver no_dir = []() -> Claimed { return fail("store_no_dir"); };
  EXPECT_EQ(run("store_read", {{"name", kName}}, no_dir).code, "store_no_dir");
  EXPECT_EQ(run("store_write", {{"name", kName}, {"contents", "x"}}, no_dir).code, "store_no_dir");
  // Pieces are looked up before the folder, so real ids are needed to reach the folder error at
  // all.
  const std::vector<std::uint64_t> ids = stage_all(kName, {"x"});
  EXPECT_EQ(run("store_write_pieces", {{"name", kName}, {"pieces", ids}}, no_dir).code, "store_no_dir");
}

TEST_F(StoreCommands, FileFailuresAreStoreIo) {
  fs::create_directories(store());
  // A lone 0xE9 byte is not valid UTF-8. The read must fail and not hand the page altered text.
  test_support::spit(store() / kName, "caf\xE9");
  EXPECT_EQ(run("store_read", {{"name", kName}}, resolver()).code, "store_io");
  // A directory under the temporary file's name makes the write fail before it can replace the
  // target.
  fs::create_directory(store() / (std::string(".") + kName + ".tmp"));
  EXPECT_EQ(run("store_write", {{"name", kName}, {"contents", "x"}}, resolver()).code, "store_io");
  EXPECT_EQ(test_support::slurp(store() / kName), "caf\xE9");

  // A failed write keeps its pieces: the page may try the same write again.
  const std::vector<std::uint64_t> ids = stage_all(kName, {"{", "}"});
  EXPECT_EQ(run("store_write_pieces", {{"name", kName}, {"pieces", ids}}, resolver()).code, "store_io");
  EXPECT_EQ(test_support::slurp(store() / kName), "caf\xE9");
  fs::remove(store() / (std::string(".") + kName + ".tmp"));
  // The same ids succeed once the obstacle is gone. This differs from an unknown piece or a passed
  // bound, which empty the file's pieces.
  Answer again = run("store_write_pieces", {{"name", kName}, {"pieces", ids}}, resolver());
  ASSERT_TRUE(again.resolved) << again.code;
  EXPECT_EQ(test_support::slurp(store() / kName), "{}");
}

// A command must answer once even if its task never runs or throws. Both cases pass a runner that
// finishes within the call, so answers are checked without waiting.
TEST_F(StoreCommands, TaskThatCannotCompleteAnswersStoreIoOnce) {
  // Dropped by the pool before it ran.
  auto dropped = std::make_shared<RecordingReply>();
  // This runner lets the task be destroyed without calling it, so the answer has to come from that
  // destruction or from the command itself.
  store_write(make_call("store_write", {{"name", kName}, {"contents", "x"}}, dropped), resolver(),
              [](std::function<void()>) {});
  ASSERT_EQ(dropped->answers().size(), 1u);
  EXPECT_EQ(dropped->answers()[0].code, "store_io");
  EXPECT_FALSE(fs::exists(store()));

  // Failed abnormally while it ran.
  StoreDirResolver throwing = []() -> Claimed { throw std::runtime_error("no memory"); };
  // Runs the task on the calling thread, so an exception that escaped the task would surface in
  // this test.
  const BlockingRunner inline_runner = [](std::function<void()> task) { task(); };
  // Held beforehand, because with unknown ids the pieces write would be refused before it called
  // the throwing resolver.
  const std::vector<std::uint64_t> ids = stage_all(kName, {"x"});
  for (const char* command : {"store_read", "store_write", "store_write_pieces"}) {
    auto reply = std::make_shared<RecordingReply>();
    // One set of arguments serves the three commands, since keys a command does not use are
    // ignored.
    shell::Call call = make_call(command, {{"name", kName}, {"contents", "x"}, {"pieces", ids}}, reply);
    if (std::string(command) == "store_read") store_read(call, throwing, inline_runner);
    else if (std::string(command) == "store_write") store_write(call, throwing, inline_runner);
    else store_write_pieces(call, staged_, throwing, inline_runner);
    ASSERT_EQ(reply->answers().size(), 1u) << command;
    EXPECT_EQ(reply->answers()[0].code, "store_io") << command;
  }
}

}  // namespace
}  // namespace lumeno::atomic_store
