/// The engine's public shape: its options, events, reports and operations.

import type { DocJson, DocumentKind } from "../contract";
import type { LocalDocument } from "./records";
import type { Scheduler } from "./scheduler";
import type { LibraryStorage } from "./storage";
import type { SyncTransport } from "./transport";

export type EngineEvent =
  | { type: "document"; doc: LocalDocument }
  | { type: "removed"; localId: string }
  | { type: "kept"; from: string; to: string }
  | { type: "queue"; depth: number }
  | { type: "online"; online: boolean };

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
}

export interface FilingUpdate {
  id: number;
  projectId?: number | null;
  archivedAt?: string | null;
  deletedAt?: string | null;
  updatedAt: string;
}

/// What recovery did. `setAside` names drafts whose stored record could not be read: their
/// operations were left untouched rather than failing the whole library.
export interface RecoverReport {
  replayed: number;
  reminted: number;
  setAside: string[];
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
  edit(
    localId: string,
    change: { contentJson?: DocJson; title?: string },
    options?: { typedOnRev?: number | null },
  ): Promise<LocalDocument>;
  flush(): Promise<FlushReport>;
  resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<LocalDocument>;
  forgetDocument(localId: string, options?: { onlyIfSent?: boolean; onlyIfGone?: boolean }): Promise<boolean>;
  adoptFiling(updates: readonly FilingUpdate[]): Promise<{ adopted: number; skipped: number }>;
  archive(localId: string, archived: boolean): Promise<LocalDocument>;
  markDeleted(localId: string, deletedAt: string, filingTime?: string): Promise<LocalDocument>;
  markRestored(localId: string, filingTime?: string): Promise<LocalDocument>;
  registerOpen(localId: string): void;
  releaseOpen(localId: string): void;
  isListed(doc: LocalDocument, options?: { includeDeleted?: boolean }): boolean;
  getDocument(localId: string): Promise<LocalDocument | null>;
  listDocuments(options?: { includeDeleted?: boolean }): Promise<LocalDocument[]>;
  queueDepth(): Promise<number>;
  subscribe(listener: (event: EngineEvent) => void): () => void;
  /// Starts (or joins) the single send of one draft; never fails.
  sendDocument(localId: string): Promise<void>;
  dispose(): void;
}

