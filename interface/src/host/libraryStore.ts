/// Typed bindings over the host's library file commands. The host checks the name, keeps the
/// files in the application data directory and replaces a file atomically and durably; it
/// never looks inside the text. A rejection arrives as a `HostCallError` whose `code` is the
/// host's code word ("store_bad_name", "store_no_dir", "store_io", "store_changed",
/// "store_piece_unknown", "store_too_large", "store_locked").
import { z } from "zod";

import { HostCallError, invoke } from "./bridge";

/// The code words the store commands reject with.
export const STORE_REJECTION_CODES = [
  "store_bad_name",
  "store_no_dir",
  "store_io",
  "store_changed",
  "store_piece_unknown",
  "store_locked",
  "store_too_large",
] as const;
export type StoreRejectionCode = (typeof STORE_REJECTION_CODES)[number];

/// One part of a read in parts arrives as one string: a line of JSON with the file's size in
/// bytes, how many parts it is read in and the stamp naming the version being read, then the
/// part's text (whole characters).
const StoreReadPart = z.string().nullable();
const PartFacts = z.object({ size: z.number().int().nonnegative(), count: z.number().int().positive(), stamp: z.string() });

interface Part {
  text: string;
  size: number;
  count: number;
  stamp: string;
}

function parsePart(reply: string): Part {
  const lineEnd = reply.indexOf("\n");
  if (lineEnd < 0) throw new HostCallError("host_unreachable");
  let facts: unknown;
  try {
    facts = JSON.parse(reply.slice(0, lineEnd));
  } catch (cause) {
    throw new HostCallError("host_unreachable", { cause });
  }
  return { ...parseReply(PartFacts, facts), text: reply.slice(lineEnd + 1) };
}

async function readPart(name: string, index: number, stamp?: string): Promise<Part | null> {
  const reply = parseReply(StoreReadPart, await invoke("store_read", stamp === undefined ? { name, part: index } : { name, part: index, stamp }));
  return reply === null ? null : parsePart(reply);
}

const NullReply = z.null();
const PieceIdReply = z.number().int().nonnegative();
const PieceIdsReply = z.array(PieceIdReply);

/// A reply of the wrong shape means the page is not talking to the host it was built for.
function parseReply<T>(schema: z.ZodType<T>, value: unknown): T {
  const parsed = schema.safeParse(value);
  if (!parsed.success) throw new HostCallError("host_unreachable", { cause: parsed.error });
  return parsed.data;
}

/// How often a read starts again from the beginning when the file is replaced while it is read.
/// The page is the file's only writer and it writes nothing before the read ends, so a change
/// means another program at work; after that many the read gives up with "store_changed".
const READ_ATTEMPTS = 3;

/// Takes a file's text part by part as it is read.
export interface PartReader {
  /// Takes the next part; the host is asked for the part after it meanwhile.
  part(text: string): Promise<void>;
  /// The file was replaced while it was read: the parts taken so far are void, and the read
  /// starts again from the first part.
  restart(): void;
}

/// Parts asked for ahead of the one the reader takes: each is a round trip through the host, and
/// several under way keep the reader from waiting on them one after another.
const PARTS_IN_FLIGHT = 4;

type Outcome<T> = { ok: true; value: T } | { ok: false; error: unknown };

/// Settles with the outcome, so a part asked for ahead that fails is not left unheard while the
/// reader is busy, and is simply dropped when the read ends first.
function outcomeOf<T>(promise: Promise<T>): Promise<Outcome<T>> {
  return promise.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error }),
  );
}

/// Reads the file part by part (each part is one short reply, where a large library's whole text
/// in one reply held the page for a second). Every part after the first names the first one's
/// stamp, so the host refuses to hand over a part of another version. While the reader takes a
/// part, the next few are on their way.
async function readInParts(name: string, reader: PartReader): Promise<boolean> {
  const first = await readPart(name, 0);
  if (first === null) return false;
  const { count, stamp } = first;
  const ahead: Promise<Outcome<Part | null>>[] = [];
  let asked = 1;
  const askAhead = () => {
    while (asked < count && ahead.length < PARTS_IN_FLIGHT) ahead.push(outcomeOf(readPart(name, asked++, stamp)));
  };
  let part = first;
  for (let index = 0; ; index += 1) {
    askAhead();
    const [taken, next] = await Promise.all([outcomeOf(reader.part(part.text)), ahead.shift()]);
    if (!taken.ok) throw taken.error;
    if (next === undefined) return true;
    if (!next.ok) throw next.error;
    // A host that loses the file without saying so, or answers for another file, is not ours.
    if (next.value === null || next.value.count !== count || next.value.stamp !== stamp) throw new HostCallError("host_unreachable");
    part = next.value;
  }
}

/// `store_read` in parts: hands the file's text to `reader` part by part and settles true, or
/// false when the file does not exist yet.
export async function storeReadInParts(name: string, reader: PartReader): Promise<boolean> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await readInParts(name, reader);
    } catch (failure) {
      const replaced = failure instanceof HostCallError && failure.code === "store_changed";
      if (!replaced || attempt >= READ_ATTEMPTS) throw failure;
      reader.restart();
    }
  }
}

/// `store_read`: the library file's whole text, or null when it does not exist yet.
export async function storeRead(name: string): Promise<string | null> {
  let parts: string[] = [];
  const found = await storeReadInParts(name, {
    part: async (text) => {
      parts.push(text);
    },
    restart: () => {
      parts = [];
    },
  });
  return found ? parts.join("") : null;
}

/// `store_claim`: settles once this session of the application holds the data folder, so it alone
/// writes the library there. Rejects "store_locked" while another session holds it.
export async function storeClaim(): Promise<void> {
  parseReply(NullReply, await invoke("store_claim", {}));
}

/// `store_write`: settles once the file holds exactly `contents` and is flushed to the device.
export async function storeWrite(name: string, contents: string): Promise<void> {
  parseReply(NullReply, await invoke("store_write", { name, contents }));
}

/// `store_stage`: the host holds `text` as a piece of a coming write of the file and answers
/// its id.
export async function storeStage(name: string, text: string): Promise<number> {
  return parseReply(PieceIdReply, await invoke("store_stage", { name, text }));
}

/// `store_write_pieces`: settles once the file holds exactly the pieces `entries` name, joined
/// in that order, and is flushed to the device. An entry is a staged piece's id, or the text of a
/// new piece the write carries itself, which the host holds from then on as a staged one; gives
/// the ids of the carried texts, in order. Rejects "store_piece_unknown" when the host does not
/// hold one of the ids, and then holds none of the file's pieces.
export async function storeWritePieces(name: string, entries: readonly (number | string)[]): Promise<number[]> {
  const ids = parseReply(PieceIdsReply, await invoke("store_write_pieces", { name, pieces: entries }));
  const carried = entries.filter((entry) => typeof entry === "string").length;
  // Ids of other pieces than those carried would name the wrong texts in the next write.
  if (ids.length !== carried) throw new HostCallError("host_unreachable");
  return ids;
}
