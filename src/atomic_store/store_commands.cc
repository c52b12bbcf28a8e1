#include "atomic_store/store_commands.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "atomic_store/library_file_name.h"
#include "atomic_store/library_store.h"

namespace lumeno::atomic_store {
namespace {

/// About how much a part of a read in parts carries: the page takes each in one short task, where
/// the whole text of a large library in one reply held it for a second.
constexpr std::size_t kReadPartBytes = 1 << 20;

/// Part numbers above 2^53 would not survive the page's numbers.
constexpr std::uint64_t kMaxSafeIndex = (std::uint64_t{1} << 53) - 1;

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

using Folder = std::shared_ptr<const platform::DataFolder>;

Result<Folder> checked_dir(const std::string& name, const StoreDirResolver& dir) {
  // The name comes first: a bad name is refused even where no directory could be found.
  if (!is_valid_library_file_name(name)) return fail("store_bad_name");
  return dir();
}

Result<nlohmann::json> read_part_task(const std::string& name, std::uint64_t index, const std::optional<std::string>& stamp,
                                      const StoreDirResolver& dir) {
  Result<Folder> where = checked_dir(name, dir);
  if (!where) return where.error();
  Result<std::optional<LibraryFilePart>> read = read_library_file_part(**where, name, index, kReadPartBytes, stamp);
  if (!read) return read.error();
  if (!read->has_value()) return nlohmann::json(nullptr);
  LibraryFilePart& part = **read;
  // One string, so the text reaches the page as a string value without being escaped into JSON
  // and parsed back: a line of JSON with the part's facts, then the text itself.
  std::string reply = nlohmann::json{{"size", part.size}, {"count", part.count}, {"stamp", std::move(part.stamp)}}.dump();
  reply += '\n';
  reply += part.text;
  return nlohmann::json(std::move(reply));
}

Result<nlohmann::json> read_task(const std::string& name, const StoreDirResolver& dir) {
  Result<Folder> where = checked_dir(name, dir);
  if (!where) return where.error();
  Result<std::optional<std::string>> text = read_library_file(**where, name);
  if (!text) return text.error();
  if (!text->has_value()) return nlohmann::json(nullptr);
  return nlohmann::json(std::move(**text));
}

Result<nlohmann::json> write_task(const std::string& name, const std::string& contents, const StoreDirResolver& dir) {
  Result<Folder> where = checked_dir(name, dir);
  if (!where) return where.error();
  if (auto written = write_library_file(**where, name, contents); !written) return written.error();
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> write_pieces_task(const std::string& name, const std::vector<Piece>& pieces,
                                         const std::vector<std::uint64_t>& carried, const StoreDirResolver& dir) {
  Result<Folder> where = dir();
  if (!where) return where.error();
  std::vector<std::string_view> parts;
  parts.reserve(pieces.size());
  for (const Piece& piece : pieces) parts.emplace_back(*piece);
  if (auto written = write_library_file(**where, name, parts); !written) return written.error();
  return nlohmann::json(carried);
}

/// One entry of a write's `pieces`: the id of a held piece, or the text of a new piece the write
/// carries itself.
using PieceEntry = std::variant<std::uint64_t, std::string>;

/// The `pieces` argument: an array whose entries are piece ids (whole non-negative numbers) or
/// texts.
Result<std::vector<PieceEntry>> piece_entries_arg(const nlohmann::json& args) {
  auto it = args.find("pieces");
  if (it == args.end() || !it->is_array()) return fail(std::string(shell::kInvalidArgument), "pieces");
  std::vector<PieceEntry> entries;
  entries.reserve(it->size());
  for (const nlohmann::json& entry : *it) {
    if (entry.is_string()) {
      entries.emplace_back(entry.get<std::string>());
      continue;
    }
    // A whole number is unsigned when read from the page's JSON, signed when built in C++.
    const bool whole = entry.is_number_unsigned() || (entry.is_number_integer() && entry.get<std::int64_t>() >= 0);
    if (!whole) return fail(std::string(shell::kInvalidArgument), "pieces");
    entries.emplace_back(entry.get<std::uint64_t>());
  }
  return entries;
}

/// The write's piece ids in order, its carried texts staged first; `carried` gets their ids in
/// the order they came. A text past the staged pieces' bounds fails as a staging does, having
/// dropped the file's pieces.
Result<std::vector<std::uint64_t>> staged_ids(const std::string& name, std::vector<PieceEntry>& entries, StagedPieces& staged,
                                              std::vector<std::uint64_t>& carried) {
  std::vector<std::uint64_t> ids;
  ids.reserve(entries.size());
  for (PieceEntry& entry : entries) {
    if (const std::uint64_t* id = std::get_if<std::uint64_t>(&entry)) {
      ids.push_back(*id);
      continue;
    }
    Result<std::uint64_t> id = staged.stage(name, std::move(std::get<std::string>(entry)));
    if (!id) return id.error();
    carried.push_back(*id);
    ids.push_back(*id);
  }
  return ids;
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

/// The optional arguments of a read in parts: `part`, a part number (a whole number the page can
/// hold exactly), and `stamp`, which every part but the first needs.
struct PartArgs {
  std::uint64_t index = 0;
  std::optional<std::string> stamp;
};

Result<std::optional<PartArgs>> part_args(const nlohmann::json& args) {
  auto index = args.find("part");
  if (index == args.end()) return std::optional<PartArgs>();
  const bool whole = index->is_number_unsigned() || (index->is_number_integer() && index->get<std::int64_t>() >= 0);
  if (!whole || index->get<std::uint64_t>() > kMaxSafeIndex) return fail(std::string(shell::kInvalidArgument), "part");
  PartArgs part{index->get<std::uint64_t>(), std::nullopt};
  if (auto stamp = args.find("stamp"); stamp != args.end()) {
    if (!stamp->is_string()) return fail(std::string(shell::kInvalidArgument), "stamp");
    part.stamp = stamp->get<std::string>();
  }
  if (part.index > 0 && !part.stamp) return fail(std::string(shell::kInvalidArgument), "stamp");
  return std::optional<PartArgs>(std::move(part));
}

}  // namespace

void store_claim(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run) {
  run_task(call.reply, run, [dir = std::move(dir)]() -> Result<nlohmann::json> {
    Result<Folder> claimed = dir();
    if (!claimed) return claimed.error();
    return nlohmann::json(nullptr);
  });
}

void store_read(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run) {
  Result<std::string> name = shell::string_arg(call.args, "name");
  if (!name) return call.reply->reject(name.error().code);
  Result<std::optional<PartArgs>> part = part_args(call.args);
  if (!part) return call.reply->reject(part.error().code);
  if (part->has_value()) {
    run_task(call.reply, run, [name = std::move(*name), part = std::move(**part), dir = std::move(dir)] {
      return read_part_task(name, part.index, part.stamp, dir);
    });
    return;
  }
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

void store_stage(const shell::Call& call, StagedPieces& staged) {
  Result<std::string> name = shell::string_arg(call.args, "name");
  if (!name) return call.reply->reject(name.error().code);
  Result<std::string> text = shell::string_arg(call.args, "text");
  if (!text) return call.reply->reject(text.error().code);
  if (!is_valid_library_file_name(*name)) return call.reply->reject("store_bad_name");
  Result<std::uint64_t> id = staged.stage(*name, std::move(*text));
  if (!id) return call.reply->reject(id.error().code);
  call.reply->resolve(*id);
}

void store_write_pieces(const shell::Call& call, StagedPieces& staged, StoreDirResolver dir, const BlockingRunner& run) {
  Result<std::string> name = shell::string_arg(call.args, "name");
  if (!name) return call.reply->reject(name.error().code);
  Result<std::vector<PieceEntry>> entries = piece_entries_arg(call.args);
  if (!entries) return call.reply->reject(entries.error().code);
  if (!is_valid_library_file_name(*name)) return call.reply->reject("store_bad_name");
  std::vector<std::uint64_t> carried;
  Result<std::vector<std::uint64_t>> ids = staged_ids(*name, *entries, staged, carried);
  if (!ids) return call.reply->reject(ids.error().code);
  Result<std::vector<Piece>> pieces = staged.take(*name, *ids);
  if (!pieces) return call.reply->reject(pieces.error().code);
  run_task(call.reply, run,
           [name = std::move(*name), pieces = std::move(*pieces), carried = std::move(carried), dir = std::move(dir)] {
             return write_pieces_task(name, pieces, carried, dir);
           });
}

}  // namespace lumeno::atomic_store
