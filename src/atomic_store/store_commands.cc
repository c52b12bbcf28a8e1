#include "atomic_store/store_commands.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "atomic_store/library_file_name.h"
#include "atomic_store/library_store.h"

namespace lumeno::atomic_store {
namespace {

/// Holds a taken call's reply channel until the task answers it. A task that is dropped before
/// it ran, or that ended without answering, still answers once: with "store_io".
class PendingReply {
 public:
  explicit PendingReply(shell::Reply reply) : reply_(std::move(reply)) {}
  ~PendingReply() {
    if (reply_) reply_->reject("store_io");
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Result<nlohmann::json>& result) {
    if (!reply_) return;
    std::exchange(reply_, nullptr)->answer(result);
  }

 private:
  shell::Reply reply_;
};

Result<std::filesystem::path> checked_dir(const std::string& name, const StoreDirResolver& dir) {
  // The name comes first: a bad name is refused even where no directory could be found.
  if (!is_valid_library_file_name(name)) return fail("store_bad_name");
  return dir();
}

Result<nlohmann::json> read_task(const std::string& name, const StoreDirResolver& dir) {
  Result<std::filesystem::path> where = checked_dir(name, dir);
  if (!where) return where.error();
  Result<std::optional<std::string>> text = read_library_file(*where, name);
  if (!text) return text.error();
  if (!text->has_value()) return nlohmann::json(nullptr);
  return nlohmann::json(std::move(**text));
}

Result<nlohmann::json> write_task(const std::string& name, const std::string& contents, const StoreDirResolver& dir) {
  Result<std::filesystem::path> where = checked_dir(name, dir);
  if (!where) return where.error();
  if (auto written = write_library_file(*where, name, contents); !written) return written.error();
  return nlohmann::json(nullptr);
}

void run_task(const shell::Reply& reply, const BlockingRunner& run, std::function<Result<nlohmann::json>()> work) {
  auto pending = std::make_shared<PendingReply>(reply);
  run([pending, work = std::move(work)] {
    try {
      pending->answer(work());
    } catch (const std::exception&) {
      // Out of memory and the like: the page gets the command's own failure word, and the
      // write, if it had begun, left the previous file in place.
      pending->answer(fail("store_io"));
    }
  });
}

}  // namespace

void store_read(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run) {
  Result<std::string> name = shell::string_arg(call.args, "name");
  if (!name) return call.reply->reject(name.error().code);
  run_task(call.reply, run, [name = std::move(*name), dir = std::move(dir)] { return read_task(name, dir); });
}

void store_write(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run) {
  Result<std::string> name = shell::string_arg(call.args, "name");
  if (!name) return call.reply->reject(name.error().code);
  Result<std::string> contents = shell::string_arg(call.args, "contents");
  if (!contents) return call.reply->reject(contents.error().code);
  run_task(call.reply, run, [name = std::move(*name), contents = std::move(*contents), dir = std::move(dir)] {
    return write_task(name, contents, dir);
  });
}

}  // namespace lumeno::atomic_store
