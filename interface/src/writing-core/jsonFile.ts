/// A library file held whole in memory and written whole through the host.

import { StoreUnreadableError } from "./errors";

/// The byte channel to the host's store commands. `read` gives null for a missing file; `write`
/// settles once the host reports the file durably replaced. Host refusals ("store_bad_name",
/// "store_no_dir", "store_io") are passed on unchanged.
export interface StoreIo {
  read(name: string): Promise<string | null>;
  write(name: string, contents: string): Promise<void>;
}

export interface JsonFile {
  readonly name: string;
  readonly io: StoreIo;
  /// A deep copy of the key's value; absent stays absent (undefined).
  get(key: string): unknown;
  /// Stores a deep copy; nothing is written until `save`.
  set(key: string, value: unknown): void;
  /// Serialises the whole object now and writes it after this handle's previous save settles.
  save(): Promise<void>;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function parseFileText(text: string | null): Record<string, unknown> {
  if (text === null) return {};
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (cause) {
    throw new StoreUnreadableError({ cause });
  }
  if (!isPlainObject(parsed)) throw new StoreUnreadableError();
  return parsed;
}

/// Reads a file into a handle. Text that is not a JSON object fails with `StoreUnreadableError`.
export async function readJsonFile(name: string, io: StoreIo): Promise<JsonFile> {
  const data = parseFileText(await io.read(name));
  let previous: Promise<unknown> = Promise.resolve();
  return {
    name,
    io,
    get: (key) => (Object.prototype.hasOwnProperty.call(data, key) ? structuredClone(data[key]) : undefined),
    set: (key, value) => {
      data[key] = structuredClone(value);
    },
    save: () => {
      const snapshot = JSON.stringify(data);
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
/// first read, and a read that fails is forgotten so the next open reads again.
export function createJsonFileCache(defaultIo: StoreIo) {
  const handles = new Map<string, Promise<JsonFile>>();
  return function openJsonFile(name: string, io: StoreIo = defaultIo): Promise<JsonFile> {
    const cached = handles.get(name);
    if (cached) return cached;
    const opening = readJsonFile(name, io);
    handles.set(name, opening);
    opening.catch(() => {
      if (handles.get(name) === opening) handles.delete(name);
    });
    return opening;
  };
}
