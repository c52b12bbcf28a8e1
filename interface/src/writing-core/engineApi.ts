/// The engine's public shape: its options, events, reports and operations.

import type { DocJson, DocumentKind } from "../contract";
import type { LocalDocument } from "./records";
import type { Scheduler } from "./scheduler";
import type { YieldToPage } from "./pageTurn";
import type { LibraryStorage } from "./storage";
import type { SyncTransport } from "./transport";

export type EngineEvent =
  | { type: "document"; doc: LocalDocument }
  | { type: "removed"; localId: string }
  | { type: "kept"; from: string; to: string }
  /// `waiting`: the operations of the queue that wait to send (not those of drafts gone from
  /// the service), counted with the depth so a view shows both from one event.
  | { type: "queue"; depth: number; waiting: number }
  | { type: "online"; online: boolean }
  /// The drafts whose stored changes the disk refused and that wait in memory to be written:
  /// none once it took them again.
  | { type: "unwritten"; localIds: readonly string[] };

export type EngineTelemetryEvent = { event: string; ts: string } & Record<string, unknown>;

export interface EngineOptions {
  storage: LibraryStorage;
  transport: SyncTransport;
  now?: () => Date;
  newId?: () => string;
  scheduler?: Scheduler;
  retryDelaysMs?: readonly number[];
  autosaveDebounceMs?: number;
  telemetry?: { record(event: EngineTelemetryEvent): void };
  /// Hands the page a turn in a long pass over the library (a pull's reconcile of a whole
  /// listing); without it such a pass runs on.
  yieldToPage?: YieldToPage;
}

export interface FilingUpdate {
  id: number;
  projectId?: number | null;
  archivedAt?: string | null;
  deletedAt?: string | null;
  updatedAt: string;
}

/// What a keep-as-new gives: the copy's localId, and the filing of the draft it was made from
/// as it was before the keep (the caller files the copy from it once the copy has a server id).
export interface KeepResult {
  localId: string;
  filing: { projectId: number | null; formSlug: string | null };
}

/// What recovery did. `setAside` names drafts whose stored record could not be read: their
/// operations were left untouched rather than failing the whole library. `skipped` names
/// readable records recovery could not finish (a keep whose copy is unreadable, an id the
/// service would refuse as a client id); they stay as stored.
export interface RecoverReport {
  replayed: number;
  reminted: number;
  setAside: string[];
  skipped: string[];
}

/// Drafts a flush passed over because their stored record could not be read.
export interface FlushReport {
  setAside: string[];
}

export interface Engine {
  recover(): Promise<RecoverReport>;
  setOnline(online: boolean): void;
  isOnline(): boolean;
  createDocument(input: { kind: DocumentKind; title: string; contentJson?: DocJson }): Promise<LocalDocument>;
  /// Gives the stored record itself, frozen, as `readDocument` does.
  edit(
    localId: string,
    change: { contentJson?: DocJson; title?: string },
    options?: { typedOnRev?: number | null },
  ): Promise<Readonly<LocalDocument>>;
  flush(): Promise<FlushReport>;
  resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<LocalDocument>;
  forgetDocument(localId: string, options?: { onlyIfSent?: boolean; onlyIfGone?: boolean }): Promise<boolean>;
  adoptFiling(updates: readonly FilingUpdate[]): Promise<{ adopted: number; skipped: number }>;
  archive(localId: string, archived: boolean): Promise<LocalDocument>;
  markDeleted(localId: string, deletedAt: string, filingTime?: string): Promise<LocalDocument>;
  markRestored(localId: string, filingTime?: string): Promise<LocalDocument>;
  registerOpen(localId: string): void;
  releaseOpen(localId: string): void;
  /// Brings the service's drafts into the library, finds drafts it no longer has, and settles
  /// them. Fails with a `TransportError` when the listing (or a load the pull needs) fails.
  pullAll(): Promise<void>;
  /// The local record of one service draft after bringing it up to date; null when the
  /// service has no such draft.
  pull(id: number): Promise<LocalDocument | null>;
  /// Moves a gone draft's words to a new draft; null when the draft does not exist.
  keepAsNew(localId: string): Promise<KeepResult | null>;
  isListed(doc: LocalDocument, options?: { includeDeleted?: boolean }): boolean;
  /// A copy of the stored record, the caller's to change.
  getDocument(localId: string): Promise<LocalDocument | null>;
  /// The stored record itself, frozen, as events hand it to views: for a read that only looks,
  /// and the same object while the record stays as it is.
  readDocument(localId: string): Promise<Readonly<LocalDocument> | null>;
  listDocuments(options?: { includeDeleted?: boolean }): Promise<LocalDocument[]>;
  queueDepth(): Promise<number>;
  /// Hands the host the library file's pieces ahead of the next write (see
  /// `LibraryStorage.prepareWrites`).
  prepareWrites(): Promise<void>;
  /// Operations still waiting to go out: those of drafts gone from the service never will, so
  /// they do not count. Reads the queue, not the whole library.
  waitingToSend(): Promise<number>;
  /// The drafts whose stored changes the disk refused and that wait in memory to be written.
  unwrittenDrafts(): readonly string[];
  subscribe(listener: (event: EngineEvent) => void): () => void;
  /// Starts (or joins) the single send of one draft; never fails.
  sendDocument(localId: string): Promise<void>;
  dispose(): void;
}

