/// The value `EngineProvider` gives its subtree, and the context that carries it.

import { createContext } from "react";
import type { DocumentKind, VersionDetail, VersionList } from "../../contract";
import type { FilingUpdate } from "../engine";
import type { LocalDocument } from "../records";
import type { DraftChange, EditOptions } from "./guardedEdit";
import type { KeepResult } from "./keepRegistry";
import type { OpenLease } from "./openLease";
import type { ProviderEngine } from "./engineServices";

export type EngineStatus = "starting" | "ready" | "unavailable";

/// The provider's view state; the operations of the value sit beside it.
export interface EngineState {
  status: EngineStatus;
  /// The writer's sentence when `unavailable`.
  error: string | null;
  /// The listed drafts, in library order.
  documents: LocalDocument[];
  /// The service ids of `documents`; the same set until one of them changes.
  serviceIds: ReadonlySet<number>;
  online: boolean;
  queueDepth: number;
  waitingToSend: number;
  /// When the last refresh completed.
  lastPullAt: string | null;
  refreshing: boolean;
  /// Drafts whose stored change the disk refused: held in memory and written again until it
  /// takes them, so the writer is told this device has not saved them.
  unwritten: ReadonlySet<string>;
}

export type BeforeCloseHook = () => Promise<unknown>;
/// Asked, with the number of drafts whose words this device could not store, before the window
/// goes; true lets it go.
export type CloseQuestion = (drafts: number) => Promise<boolean>;

export interface EngineOperations {
  refresh(): Promise<void>;
  flush(): Promise<void>;
  /// Operations still waiting to send, read from the library now (a flush ends without failing
  /// when the service cannot be reached, so only this tells whether it sent everything).
  countWaiting(): Promise<number>;
  createDocument(kind?: DocumentKind): Promise<LocalDocument | null>;
  edit(localId: string, change: DraftChange, options?: EditOptions): Promise<void>;
  resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<void>;
  archive(localId: string, archived: boolean): Promise<void>;
  forgetDocument(localId: string, options?: { onlyIfSent?: boolean; onlyIfGone?: boolean }): Promise<boolean>;
  adoptFiling(updates: readonly FilingUpdate[]): Promise<void>;
  openLease(localId: string): OpenLease;
  keepAsNew(localId: string): Promise<KeepResult | null>;
  isKept(localId: string): boolean;
  deleteGone(localId: string): Promise<boolean>;
  whenCreated(localId: string): Promise<number | null>;
  trashEngine(): ProviderEngine | null;
  pullDocument(id: number): Promise<LocalDocument | null>;
  closeWindow(): Promise<void>;
  registerBeforeClose(hook: BeforeCloseHook): () => void;
  /// The close flow's question while words are unstored; the latest registration asks.
  registerCloseQuestion(ask: CloseQuestion): () => void;
  listVersions(localId: string): Promise<VersionList | null>;
  loadVersion(localId: string, versionId: number): Promise<VersionDetail | null>;
  storedDocument(localId: string): Promise<LocalDocument | null>;
}

export type EngineContextValue = EngineState & EngineOperations;

export const EngineContext = createContext<EngineContextValue | null>(null);


/// The provider's state as it changes, for views that read only part of it (`useEngineState`)
/// and for flows and stores that read it when they run (`useLiveEngine`). One per provider,
/// kept for its life: a view reading it renders again only for a change of what it picked.
export interface EngineStore {
  subscribe(listener: () => void): () => void;
  getState(): EngineState;
  /// The operations beside state fields that read the state at the moment they are read.
  readonly live: EngineContextValue;
}

export const EngineStoreContext = createContext<EngineStore | null>(null);

/// An engine value whose state fields read `state()` whenever they are read, beside `operations`.
export function liveEngineValue(operations: EngineOperations, state: () => EngineState): EngineContextValue {
  return {
    ...operations,
    get status() {
      return state().status;
    },
    get error() {
      return state().error;
    },
    get documents() {
      return state().documents;
    },
    get serviceIds() {
      return state().serviceIds;
    },
    get online() {
      return state().online;
    },
    get queueDepth() {
      return state().queueDepth;
    },
    get waitingToSend() {
      return state().waitingToSend;
    },
    get lastPullAt() {
      return state().lastPullAt;
    },
    get refreshing() {
      return state().refreshing;
    },
    get unwritten() {
      return state().unwritten;
    },
  };
}
