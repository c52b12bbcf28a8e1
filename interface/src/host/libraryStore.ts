/// Typed bindings over the host's library file commands. The host checks the name, keeps the
/// files in the application data directory and replaces a file atomically and durably; it
/// never looks inside the text. A rejection arrives as a `HostCallError` whose `code` is the
/// host's code word ("store_bad_name", "store_no_dir", "store_io").
import { z } from "zod";

import { HostCallError, invoke } from "./bridge";

/// The code words the store commands reject with.
export const STORE_REJECTION_CODES = ["store_bad_name", "store_no_dir", "store_io"] as const;
export type StoreRejectionCode = (typeof STORE_REJECTION_CODES)[number];

const StoreReadReply = z.string().nullable();
const NullReply = z.null();

/// A reply of the wrong shape means the page is not talking to the host it was built for.
function parseReply<T>(schema: z.ZodType<T>, value: unknown): T {
  const parsed = schema.safeParse(value);
  if (!parsed.success) throw new HostCallError("host_unreachable", { cause: parsed.error });
  return parsed.data;
}

/// `store_read`: the library file's whole text, or null when it does not exist yet.
export async function storeRead(name: string): Promise<string | null> {
  return parseReply(StoreReadReply, await invoke("store_read", { name }));
}

/// `store_write`: settles once the file holds exactly `contents` and is flushed to the device.
export async function storeWrite(name: string, contents: string): Promise<void> {
  parseReply(NullReply, await invoke("store_write", { name, contents }));
}

/// The two commands as the byte channel the library files are read and written through.
export const hostStoreIo = { read: storeRead, write: storeWrite } as const;
