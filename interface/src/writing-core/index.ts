/// The local library and its sync engine.

export { canonicalDocJson, isWritableDoc, type SchemaForKind } from "./canonical";
export {
  createEngine,
  AUTOSAVE_DEBOUNCE_MS,
  type Engine,
  type EngineEvent,
  type EngineOptions,
  type EngineTelemetryEvent,
  type FilingUpdate,
  type FlushReport,
  type KeepResult,
  type RecoverReport,
} from "./engine";
export {
  StorageCorruptError,
  StorageRetiredError,
  StoreOwnerMismatchError,
  StoreUnreadableError,
  UnsupportedDocumentError,
  storageFailureCode,
  storageFailureSentence,
  type StorageFailureCode,
} from "./errors";
export { fnv1aHex, libraryFileName } from "./fileName";
export type { JsonFile, StoreIo } from "./jsonFile";
export { createLibraryFiles, type LibraryFiles } from "./library";
export {
  countWaitingToSend,
  displaySyncState,
  hasUnsentWork,
  isGoneOnServer,
  isListedDocument,
  type ListingContext,
} from "./listing";
export { mergeServerDocument, type MergeOptions } from "./merge";
export { MAX_PROBES_PER_PULL, REPROBE_INTERVAL_MS } from "./pullRules";
export { typedBaseRev } from "./queue";
export {
  ConflictRecord,
  LastSyncError,
  LibraryOwner,
  LocalDocument,
  PendingOp,
  SyncState,
  TransportErrorKind,
  type DisplaySyncState,
} from "./records";
export { DEFAULT_RETRY_DELAYS_MS, retryDelayMs } from "./retry";
export { platformScheduler, type Scheduler } from "./scheduler";
export type { LibraryStorage } from "./storage";
export {
  REQUEST_TIMEOUT_MS,
  TransportError,
  createHttpTransport,
  createSyncTransport,
  type HttpTransportOptions,
  type SessionBinding,
  type SyncFetch,
  type SyncTransport,
} from "./transport";
export { whenCreated, type CreationSource } from "./whenCreated";
export { clampTitle } from "./words";
