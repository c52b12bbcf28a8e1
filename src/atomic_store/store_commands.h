#pragma once
// The library file commands `store_claim`, `store_read`, `store_write`, `store_stage` and
// `store_write_pieces`, as the command handler starts them.

#include <functional>

#include "atomic_store/staged_pieces.h"
#include "platform/data_folder.h"
#include "shell/call.h"
#include "shell/main_loop.h"
#include "shell/result.h"

namespace lumeno::atomic_store {

/// The claimed folder the library files live in; fails with "store_no_dir" when it cannot be
/// determined, "store_locked" while another process holds it, "store_io" when it cannot be made.
using StoreDirResolver = platform::DataFolderSource;

/// Runs a task off the calling thread: the shell's blocking pool, or a test's stand-in.
using BlockingRunner = std::function<void(std::function<void()>)>;

/// `store_claim` {}: replies null once this process holds the data folder, so it alone writes
/// the library there; rejects with the folder's failure ("store_locked" while another session of
/// the application holds it). The page asks before it reads anything, so that a second session
/// can tell the writer so instead of opening a second writer. Runs on the blocking pool, which
/// replies.
void store_claim(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run = shell::run_blocking);

/// `store_read` {name}: replies with the file's text, or null when there is no such file.
/// With `part` (a part number, and for every part but the first the `stamp` the first gave) it
/// reads the file in parts of about 1 MiB, each whole characters, which may be asked for several
/// at once; it replies with one string: a line of JSON {size, count, stamp}, then the part's
/// text. A part asked of a file replaced since the first is refused with "store_changed".
/// Arguments are read before returning (a bad one is rejected at once); the name rule, the
/// folder's claim and the file work then run on the blocking pool, which replies. A task that
/// is dropped unrun, or fails abnormally, answers "store_io".
void store_read(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run = shell::run_blocking);

/// `store_write` {name, contents}: replies null once the file is durably replaced. Runs as
/// store_read does.
void store_write(const shell::Call& call, StoreDirResolver dir, const BlockingRunner& run = shell::run_blocking);

/// `store_stage` {name, text}: holds `text` as a piece of a coming `store_write_pieces` of file
/// `name` and replies with the piece's id, a number. Checks the name rule ("store_bad_name")
/// and touches no file; answers before it returns. A large file reaches the host as many small
/// stagings, and a change restages only the pieces it changed. Past StagedPieces' limits it
/// rejects "store_too_large" and drops the file's pieces.
void store_stage(const shell::Call& call, StagedPieces& staged);

/// `store_write_pieces` {name, pieces: [id or text, ...]}: replaces the file, durably and
/// atomically as store_write does, with the pieces joined in the order given, and replies with
/// the ids of the texts it carried, in order. An entry is a staged piece's id, or the text of a
/// new piece the write carries itself, held from then on as a staged one (so a small change is
/// one call, not a staging and then a write). The texts are staged and the ids looked up as the
/// call arrives, so in call order with store_stage: a piece not held rejects
/// "store_piece_unknown" at once and drops every piece of the file (the host restarted or
/// dropped them; the page stages the file again), a carried text or a write past StagedPieces'
/// limits rejects "store_too_large" and drops them too, and otherwise every piece of the file
/// this write does not use is dropped.
/// The directory lookup and the write then run on the blocking pool, as store_write's do.
void store_write_pieces(const shell::Call& call, StagedPieces& staged, StoreDirResolver dir,
                        const BlockingRunner& run = shell::run_blocking);

}  // namespace lumeno::atomic_store
