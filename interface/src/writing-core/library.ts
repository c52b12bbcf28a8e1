/// Opening an account's library file: owner claim and check, loading with quarantine, and one
/// writing storage per file name.

import { StoreOwnerMismatchError } from "./errors";
import { libraryFileName } from "./fileName";
import { createJsonFileCache, type JsonFile, type StoreIo } from "./jsonFile";
import { nextTurn, type YieldToPage } from "./pageTurn";
import type { EntryObserver } from "./parseInTurns";
import { LibraryOwner } from "./records";
import { createEarlyChecks, createLibraryStorage, loadSections, type LibraryStorage } from "./storage";

const DATA_SECTIONS = ["documents", "pendingOps", "meta"] as const;

/// The page's performance timeline names each open of a library file with this measure, from
/// the first read of the file until its records are checked: the web inspector shows it, and the
/// benches read the page's longest task within it.
export const LIBRARY_OPEN_MEASURE = "lumeno:library-open";

/// Fails with `StoreOwnerMismatchError` unless the file belongs to `owner`; claims a file that
/// holds nothing yet, and waits for that write.
export async function checkOwner(file: JsonFile, owner: LibraryOwner): Promise<void> {
  const stored = file.get("owner");
  if (stored !== undefined && stored !== null) {
    const parsed = LibraryOwner.safeParse(stored);
    if (!parsed.success || parsed.data.origin !== owner.origin || parsed.data.userId !== owner.userId) {
      throw new StoreOwnerMismatchError();
    }
    return;
  }
  // Data without an owner is never claimed: it could be anyone's drafts.
  for (const section of DATA_SECTIONS) {
    const value = file.get(section);
    if (value !== undefined && value !== null) throw new StoreOwnerMismatchError();
  }
  file.set("owner", { origin: owner.origin, userId: owner.userId });
  await file.save();
}

interface OpenEntry {
  storage: LibraryStorage | null;
  overtaken: boolean;
}

export interface LibraryFiles {
  openJsonFile(name: string, io?: StoreIo, onEntry?: EntryObserver): Promise<JsonFile>;
  /// Opens the owner's library; an earlier storage of the same file stops writing.
  openLibrary(owner: LibraryOwner): Promise<LibraryStorage>;
}

/// The page's library files over one byte channel (the host's store commands in the app).
/// Make one per page: its caches are what keep a single writer per file.
export function createLibraryFiles(io: StoreIo, yieldToPage: YieldToPage = nextTurn): LibraryFiles {
  const openJsonFile = createJsonFileCache(io);
  const entries = new Map<string, OpenEntry>();

  async function openLibrary(owner: LibraryOwner): Promise<LibraryStorage> {
    const name = libraryFileName(owner);
    const previous = entries.get(name);
    if (previous) {
      previous.overtaken = true;
      previous.storage?.retire();
    }
    const entry: OpenEntry = { storage: null, overtaken: false };
    entries.set(name, entry);
    const openedFrom = performance.now();
    const early = createEarlyChecks();
    const file = await openJsonFile(name, undefined, early.onEntry);
    // The parse of the last part, the records' check, the storage's build and what its opener
    // does next each take a turn of their own: run as one task, they held the page of a library
    // of thousands of drafts for a quarter to half a second.
    await yieldToPage();
    await checkOwner(file, owner);
    const sections = await loadSections(file, yieldToPage, early);
    await yieldToPage();
    const storage = createLibraryStorage(file, sections);
    performance.measure(LIBRARY_OPEN_MEASURE, { start: openedFrom });
    await yieldToPage();
    entry.storage = storage;
    if (entry.overtaken) storage.retire();
    return storage;
  }

  return { openJsonFile, openLibrary };
}
