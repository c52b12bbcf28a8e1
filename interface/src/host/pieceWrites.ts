/// Library writes as pieces the host already holds. The page hands the host each piece of a
/// file's text once (`store_stage`, in messages of at most `STAGE_CHUNK_UNITS`), then names the
/// pieces of each write in order (`store_write_pieces`); a change of one record restages only
/// the pieces it changed, so neither the page nor the bridge carries the whole file again.

import { HostCallError } from "./bridge";
import { storeRead, storeStage, storeWritePieces } from "./libraryStore";

/// The most UTF-16 units one staging carries. Staging a piece costs the page about its length
/// in bridge time, so a large piece goes over in chunks of this size, each its own short task.
export const STAGE_CHUNK_UNITS = 256 * 1024;

export interface PieceCommands {
  stage(name: string, text: string): Promise<number>;
  writePieces(name: string, ids: readonly number[]): Promise<void>;
}

const HOST_COMMANDS: PieceCommands = { stage: storeStage, writePieces: storeWritePieces };

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

/// The piece in chunks of at most STAGE_CHUNK_UNITS that never part a surrogate pair: the host
/// accepts only whole characters.
function chunksOf(piece: string): string[] {
  const chunks: string[] = [];
  let start = 0;
  while (start < piece.length) {
    let end = Math.min(start + STAGE_CHUNK_UNITS, piece.length);
    if (end < piece.length && isHighSurrogate(piece.charCodeAt(end - 1))) end -= 1;
    chunks.push(piece.slice(start, end));
    start = end;
  }
  return chunks;
}

/// Each piece text the host holds for one file, with the ids of its chunks. Looked up by the
/// piece's own string, so an unchanged piece is found without reading it again.
type HeldPieces = Map<string, readonly number[]>;

/// A `write(name, pieces)` that stages what the host does not hold and writes the file from
/// its pieces. The host keeps a file's pieces only as long as its newest write uses them; when
/// it answers that it no longer holds one (it restarted, or this page reloaded) the write
/// stages every piece again and is tried once more.
export function createPieceWrites(commands: PieceCommands = HOST_COMMANDS) {
  const held = new Map<string, HeldPieces>();
  const queues = new Map<string, Promise<unknown>>();

  async function attempt(name: string, pieces: readonly string[]): Promise<void> {
    const known = held.get(name) ?? new Map<string, readonly number[]>();
    const used: HeldPieces = new Map();
    const ids: number[] = [];
    try {
      for (const piece of pieces) {
        let pieceIds = used.get(piece) ?? known.get(piece);
        if (pieceIds === undefined) {
          const staged: number[] = [];
          for (const chunk of chunksOf(piece)) staged.push(await commands.stage(name, chunk));
          pieceIds = staged;
        }
        used.set(piece, pieceIds);
        ids.push(...pieceIds);
      }
    } catch (error) {
      // A refused staging may have dropped what the host held; the next write stages afresh.
      held.delete(name);
      throw error;
    }
    try {
      await commands.writePieces(name, ids);
    } finally {
      // The host now holds this write's pieces: all of them, unless it answered that it lost
      // some, in which case it holds none.
      held.set(name, used);
    }
  }

  async function write(name: string, pieces: readonly string[]): Promise<void> {
    try {
      await attempt(name, pieces);
    } catch (error) {
      if (!(error instanceof HostCallError && error.code === "store_piece_unknown")) throw error;
      held.delete(name);
      await attempt(name, pieces);
    }
  }

  /// One write of a file at a time: each write drops the pieces another one staged.
  return (name: string, pieces: readonly string[]): Promise<void> => {
    const previous = queues.get(name) ?? Promise.resolve();
    const next = previous.then(
      () => write(name, pieces),
      () => write(name, pieces),
    );
    queues.set(name, next);
    return next;
  };
}

/// The store commands as the library's byte channel, with writes made from pieces.
export function createHostStoreIo(commands?: PieceCommands) {
  return { read: storeRead, write: createPieceWrites(commands) };
}

/// The page's one channel to its library files.
export const hostStoreIo = createHostStoreIo();
