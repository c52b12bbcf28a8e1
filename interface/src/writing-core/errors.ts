/// The named failures of the local library, and how a failure to start the library is told to
/// the writer. Each carries its class name as `name` so it survives being passed around as a
/// plain error.

export class StoreUnreadableError extends Error {
  constructor(options?: { cause?: unknown }) {
    super("the local library file could not be read", options);
    this.name = "StoreUnreadableError";
  }
}

export class StorageCorruptError extends Error {
  readonly localId: string;
  constructor(localId: string) {
    super(`stored document ${localId} could not be read`);
    this.name = "StorageCorruptError";
    this.localId = localId;
  }
}

export class StorageRetiredError extends Error {
  constructor() {
    super("this local library was reopened; the old handle no longer writes");
    this.name = "StorageRetiredError";
  }
}

export class StoreOwnerMismatchError extends Error {
  constructor() {
    super("the local library belongs to another account");
    this.name = "StoreOwnerMismatchError";
  }
}

/// A write the library refuses because the words could not be read back from the file: either
/// the editor of the draft's kind cannot represent them, or the document breaks the stored
/// record's own bounds.
export class UnsupportedDocumentError extends Error {
  readonly localId: string;
  constructor(localId: string, options?: { cause?: unknown }) {
    super(`document ${localId} cannot be written by this app`, options);
    this.name = "UnsupportedDocumentError";
    this.localId = localId;
  }
}

export type StorageFailureCode =
  | "storage_owner_mismatch"
  | "storage_unreadable"
  | "storage_corrupt"
  | "storage_io"
  | "engine_start_failed";

/// The host's refusal word, when the failure is one. The store commands reject with a bare word
/// beginning "store_"; the bridge may wrap it in an error whose `code` or message is that word.
function hostStoreRefusal(failure: unknown): string | null {
  const candidates: unknown[] = [failure];
  if (failure instanceof Error) {
    candidates.push((failure as Error & { code?: unknown }).code, failure.message);
  }
  for (const candidate of candidates) {
    if (typeof candidate === "string" && candidate.startsWith("store_")) return candidate;
  }
  return null;
}

/// Classifies a failure of opening or starting the library.
export function storageFailureCode(failure: unknown): StorageFailureCode {
  if (failure instanceof StoreOwnerMismatchError) return "storage_owner_mismatch";
  if (failure instanceof StoreUnreadableError) return "storage_unreadable";
  if (failure instanceof StorageCorruptError) return "storage_corrupt";
  if (hostStoreRefusal(failure) !== null) return "storage_io";
  return "engine_start_failed";
}

const UNREADABLE_SENTENCE =
  "Lumeno could not read its local library file. Your drafts are still on disk — nothing was deleted.";

/// The one sentence the writer sees when the library cannot start.
export function storageFailureSentence(failure: unknown): string {
  switch (storageFailureCode(failure)) {
    case "storage_owner_mismatch":
      return "Lumeno found a local library file that belongs to another account, so it left it closed. Nothing was deleted.";
    case "storage_unreadable":
    case "storage_corrupt":
    case "storage_io":
      return UNREADABLE_SENTENCE;
    case "engine_start_failed":
      return "Lumeno could not start its local library. Writing is disabled until it can.";
  }
}
