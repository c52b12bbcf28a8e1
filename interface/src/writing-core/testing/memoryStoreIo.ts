/// An in-memory stand-in for the host's store commands, with the faults the host can show. It
/// joins each write's pieces, as the host does.

import type { StoreIo } from "../jsonFile";

export interface MemoryStoreIo extends StoreIo {
  readonly files: Map<string, string>;
  /// Every completed write, in order.
  readonly writes: { name: string; contents: string }[];
  /// The next write of any name is refused with this code word.
  refuseNextWrite(code: string): void;
  /// Every write is refused with this code word until called with null (a full disk).
  refuseWrites(code: string | null): void;
  /// Parsed contents of a file, or undefined when absent.
  json(name: string): unknown;
}

export function createMemoryStoreIo(initial: Record<string, string> = {}): MemoryStoreIo {
  const files = new Map(Object.entries(initial));
  const writes: { name: string; contents: string }[] = [];
  let refusal: string | null = null;
  let lasting: string | null = null;
  return {
    files,
    writes,
    refuseNextWrite: (code) => {
      refusal = code;
    },
    refuseWrites: (code) => {
      lasting = code;
    },
    json: (name) => {
      const text = files.get(name);
      return text === undefined ? undefined : (JSON.parse(text) as unknown);
    },
    read: async (name) => files.get(name) ?? null,
    write: async (name, pieces) => {
      const contents = pieces.join("");
      await Promise.resolve();
      if (refusal !== null) {
        const code = refusal;
        refusal = null;
        throw code;
      }
      if (lasting !== null) throw lasting;
      files.set(name, contents);
      writes.push({ name, contents });
    },
  };
}
