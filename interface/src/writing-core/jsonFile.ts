/// A library file held whole in memory and written whole through the host.

import { nextTurn, type YieldToPage } from "./pageTurn";
import { createFileParser, type EntryObserver, type ReadEntry, type ReadMember } from "./parseInTurns";

/// The byte channel to the host's store commands. `read` gives null for a missing file; `write`
/// replaces the file with its pieces joined in order and settles once the host reports the file
/// durably replaced. A piece the file keeps from one write to the next is the same string each
/// time, so a channel can tell what it already handed over. Host refusals ("store_bad_name",
/// "store_no_dir", "store_io", "store_changed") are passed on unchanged.
export interface StoreIo {
  read(name: string): Promise<string | null>;
  /// Where the channel can, the text as it arrives: `reader` takes it part by part, and starts
  /// over when the file is replaced meanwhile; settles false for a missing file.
  readInParts?(name: string, reader: PartReader): Promise<boolean>;
  write(name: string, pieces: readonly string[]): Promise<void>;
  /// Where the channel can, hands it the pieces of a write to come ahead of time, so that write
  /// carries only what changes before it; writes nothing.
  prepare?(name: string, pieces: readonly string[]): Promise<void>;
}

/// Takes a file's text part by part as the channel reads it.
export interface PartReader {
  part(text: string): Promise<void>;
  /// The parts taken so far were of a file that has since been replaced.
  restart(): void;
}

export interface JsonFile {
  readonly name: string;
  readonly io: StoreIo;
  /// The key's value as read or last stored; absent stays absent (undefined). The value is the
  /// file's own, not a copy: readers only look at it.
  get(key: string): unknown;
  /// The entries of the key's object as the file held them when it was read, each with its value
  /// and its text there; undefined when the key was no object then, or has been stored since.
  entriesAsRead(key: string): ReadonlyMap<string, ReadEntry> | undefined;
  /// Stores a value, which is the file's from then on; its text is made at the next `save` and
  /// kept until the key changes again.
  set(key: string, value: unknown): void;
  /// Stores a value given as its compact JSON text, whole or as pieces to be joined, which the
  /// caller keeps in step with its own records; it is parsed again only if the key is read.
  setText(key: string, text: string | readonly string[]): void;
  /// Serialises the whole object now and writes it after this handle's previous save settles.
  save(): Promise<void>;
  /// Hands the channel the file's pieces as they stand, where it takes them ahead of a write.
  prepare(): Promise<void>;
}

/// One top-level key: its value, its JSON text in pieces, or both once either has been asked for;
/// a key read from the file keeps its text as read, and an object read from the file its entries.
interface Part {
  value?: unknown;
  text?: readonly string[];
  entries?: ReadonlyMap<string, ReadEntry>;
}

/// The file's top-level members, parsed in turns as its text arrives; null for a missing file.
async function readMembers(name: string, io: StoreIo, yieldToPage: YieldToPage, onEntry?: EntryObserver): Promise<Map<string, ReadMember> | null> {
  let parser = createFileParser(yieldToPage, onEntry);
  if (io.readInParts !== undefined) {
    const found = await io.readInParts(name, {
      part: (text) => parser.feed(text),
      restart: () => {
        parser = createFileParser(yieldToPage, onEntry);
      },
    });
    return found ? parser.end() : null;
  }
  const text = await io.read(name);
  if (text === null) return null;
  await parser.feed(text);
  return parser.end();
}

/// Reads a file into a handle, parsing it a slice at a time with a turn for the page between
/// slices, while the rest of it is still being read. Text that is not a JSON object fails with
/// `StoreUnreadableError`. `onEntry` hears of each section entry as it is parsed.
export async function readJsonFile(
  name: string,
  io: StoreIo,
  yieldToPage: YieldToPage = nextTurn,
  onEntry?: EntryObserver,
): Promise<JsonFile> {
  const parts = new Map<string, Part>();
  for (const [key, member] of (await readMembers(name, io, yieldToPage, onEntry)) ?? []) {
    parts.set(key, "entries" in member ? { entries: member.entries } : { value: member.value, text: [member.text] });
  }
  let previous: Promise<unknown> = Promise.resolve();

  // A key's text is made once and reused by every save until the key changes, so a write
  // serialises only what changed since the last one.
  function textOf(part: Part): readonly string[] | undefined {
    if (part.text === undefined && part.entries !== undefined) {
      part.text = [`{${[...part.entries.values()].map((entry) => entry.text).join(",")}}`];
    }
    if (part.text === undefined && part.value !== undefined) part.text = [JSON.stringify(part.value)];
    return part.text;
  }

  // The parts' own pieces between small joints, never joined here: the channel hands over only
  // the pieces it has not handed over before.
  function filePieces(): string[] {
    const pieces: string[] = [];
    let joint = "{";
    for (const [key, part] of parts) {
      const text = textOf(part);
      if (text === undefined) continue;
      pieces.push(joint + JSON.stringify(key) + ":");
      for (const piece of text) pieces.push(piece);
      joint = ",";
    }
    pieces.push(joint === "{" ? "{}" : "}");
    return pieces;
  }

  return {
    name,
    io,
    get: (key) => {
      const part = parts.get(key);
      if (part === undefined) return undefined;
      if (!("value" in part)) {
        if (part.entries !== undefined) part.value = Object.fromEntries([...part.entries].map(([k, entry]) => [k, entry.value]));
        else if (part.text !== undefined) part.value = JSON.parse(part.text.join(""));
      }
      return part.value;
    },
    entriesAsRead: (key) => parts.get(key)?.entries,
    set: (key, value) => {
      parts.set(key, { value });
    },
    setText: (key, text) => {
      parts.set(key, { text: typeof text === "string" ? [text] : text });
    },
    prepare: async () => {
      await io.prepare?.(name, filePieces());
    },
    save: () => {
      const snapshot = filePieces();
      // Each write waits for the one before it whatever its outcome, so the file always ends
      // with the newest snapshot and one failed write never stops the next.
      const write = previous.then(
        () => io.write(name, snapshot),
        () => io.write(name, snapshot),
      );
      previous = write;
      return write;
    },
  };
}

/// One handle per file name for the life of the cache; concurrent and later opens share the
/// first read, and a read that fails is forgotten so the next open reads again. Only an open that
/// reads the file has its `onEntry` called.
export function createJsonFileCache(defaultIo: StoreIo) {
  const handles = new Map<string, Promise<JsonFile>>();
  return function openJsonFile(name: string, io: StoreIo = defaultIo, onEntry?: EntryObserver): Promise<JsonFile> {
    const cached = handles.get(name);
    if (cached) return cached;
    const opening = readJsonFile(name, io, nextTurn, onEntry);
    handles.set(name, opening);
    opening.catch(() => {
      if (handles.get(name) === opening) handles.delete(name);
    });
    return opening;
  };
}
