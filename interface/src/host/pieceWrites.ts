/// Library writes as pieces the host already holds. The page hands the host each piece of a
/// file's text once, then names the pieces of each write in order (`store_write_pieces`); a
/// change of one record hands over only the pieces it changed, so neither the page nor the
/// bridge carries the whole file again. The few small pieces a commit changes ride inside the
/// write itself, so a commit is one round trip through the host; a large piece is staged ahead
/// (`store_stage`, in messages of at most `STAGE_CHUNK_UNITS`).

import { HostCallError } from "./bridge";
import { storeRead, storeReadInParts, storeStage, storeWritePieces } from "./libraryStore";

/// The most UTF-16 units one staging carries. Staging a piece costs the page about its length
/// in bridge time, so a large piece goes over in chunks of this size, each its own short task.
export const STAGE_CHUNK_UNITS = 256 * 1024;

/// The most UTF-16 units of new pieces one write carries itself. A carried text crosses the
/// bridge inside the call's JSON, which costs little for the few kilobytes a commit changes; a
/// larger piece is staged ahead, where the bridge hands a long text over raw and in short tasks.
export const CARRIED_UNITS = 64 * 1024;

/// Stagings under way at once: enough to keep the bridge busy while the host answers the one
/// before, few enough that the page hands over at most about a megabyte in one turn.
const STAGES_IN_FLIGHT = 4;

export interface PieceCommands {
  stage(name: string, text: string): Promise<number>;
  /// Writes the file from held pieces' ids and carried texts; gives the carried texts' ids.
  writePieces(name: string, entries: readonly (number | string)[]): Promise<number[]>;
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
/// it answers that it no longer holds one (it restarted, or a write of another writer dropped
/// it) the write stages every piece again and is tried once more.
export function createPieceWrites(commands: PieceCommands = HOST_COMMANDS) {
  const held = new Map<string, HeldPieces>();
  const queues = new Map<string, Promise<unknown>>();

  /// Stages every chunk, STAGES_IN_FLIGHT at a time; settles once none is under way, failing
  /// with the first refusal.
  async function stageChunks(name: string, chunks: readonly string[]): Promise<number[]> {
    const ids: number[] = [];
    const failures: unknown[] = [];
    let next = 0;
    async function lane(): Promise<void> {
      while (failures.length === 0 && next < chunks.length) {
        const index = next++;
        try {
          ids[index] = await commands.stage(name, chunks[index]!);
        } catch (error) {
          failures.push(error);
        }
      }
    }
    await Promise.all(Array.from({ length: Math.min(STAGES_IN_FLIGHT, chunks.length) }, lane));
    if (failures.length > 0) throw failures[0];
    return ids;
  }

  /// Stages, once each, the pieces the host does not hold, but for those the write can carry
  /// itself (up to `carryUnits` in all); gives the ids of the pieces staged.
  async function stageMissing(name: string, pieces: readonly string[], known: HeldPieces, carryUnits: number): Promise<HeldPieces> {
    // Each piece the host lacks, once, with the range of `chunks` it is cut into.
    const missing = new Map<string, { from: number; to: number }>();
    const carried = new Set<string>();
    let carry = carryUnits;
    const chunks: string[] = [];
    for (const piece of pieces) {
      if (known.has(piece) || missing.has(piece) || carried.has(piece)) continue;
      if (piece.length <= carry) {
        carry -= piece.length;
        carried.add(piece);
        continue;
      }
      const from = chunks.length;
      chunks.push(...chunksOf(piece));
      missing.set(piece, { from, to: chunks.length });
    }
    let staged: number[];
    try {
      staged = await stageChunks(name, chunks);
    } catch (error) {
      // A refused staging may have dropped what the host held; the next write stages afresh.
      held.delete(name);
      throw error;
    }
    const fresh: HeldPieces = new Map();
    for (const [piece, range] of missing) fresh.set(piece, staged.slice(range.from, range.to));
    return fresh;
  }

  async function attempt(name: string, pieces: readonly string[]): Promise<void> {
    const known = held.get(name) ?? new Map<string, readonly number[]>();
    const fresh = await stageMissing(name, pieces, known, CARRIED_UNITS);
    const used: HeldPieces = new Map();
    const entries: (number | string)[] = [];
    // The texts the write carries, in the order of their entries.
    const carried: string[] = [];
    for (const piece of pieces) {
      const pieceIds = used.get(piece) ?? known.get(piece) ?? fresh.get(piece);
      if (pieceIds === undefined) {
        entries.push(piece);
        carried.push(piece);
        continue;
      }
      used.set(piece, pieceIds);
      entries.push(...pieceIds);
    }
    try {
      const carriedIds = await commands.writePieces(name, entries);
      carried.forEach((piece, index) => {
        if (!used.has(piece)) used.set(piece, [carriedIds[index]!]);
      });
    } finally {
      // The host now holds this write's pieces: all of them, unless it answered that it lost
      // some, in which case it holds none. Carried pieces are known by their ids only once a
      // write answers them; after a refusal the next write carries them again.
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

  /// Stages the pieces the host lacks without writing: the host keeps them beside the pieces of
  /// the file's last write until its next write, which then carries only what changed since.
  async function prepare(name: string, pieces: readonly string[]): Promise<void> {
    const known = held.get(name) ?? new Map<string, readonly number[]>();
    const fresh = await stageMissing(name, pieces, known, 0);
    held.set(name, new Map([...known, ...fresh]));
  }

  /// One step on a file at a time: each write drops the pieces another one staged.
  function queued(name: string, step: () => Promise<void>): Promise<void> {
    const previous = queues.get(name) ?? Promise.resolve();
    const next = previous.then(step, step);
    queues.set(name, next);
    return next;
  }

  return {
    write: (name: string, pieces: readonly string[]) => queued(name, () => write(name, pieces)),
    prepare: (name: string, pieces: readonly string[]) => queued(name, () => prepare(name, pieces)),
  };
}

/// The store commands as the library's byte channel, with writes made from pieces.
export function createHostStoreIo(commands?: PieceCommands) {
  const pieces = createPieceWrites(commands);
  return { read: storeRead, readInParts: storeReadInParts, write: pieces.write, prepare: pieces.prepare };
}

/// The page's one channel to its library files.
export const hostStoreIo = createHostStoreIo();
