/// Everything the engine provider reaches outside itself, as small ports, so the provider can
/// run over the real host or over fakes.

import type { Engine, EngineTelemetryEvent } from "../engine";
import type { LibraryOwner } from "../records";
import type { LibraryStorage } from "../storage";
import type { SessionBinding, SyncTransport } from "../transport";
import type { WritableCheck } from "./guardedEdit";

export type ProviderEngine = Engine;

export interface EngineTelemetry {
  record(event: unknown): void;
  setSignedIn(signedIn: boolean): void;
}

/// The page's own signals. `onlineFlag` is null when the platform reports none.
export interface PagePlatform {
  onlineFlag(): boolean | null;
  onOnline(handler: () => void): () => void;
  onOffline(handler: () => void): () => void;
  onFocus(handler: () => void): () => void;
}

type Unlisten = () => Promise<void>;

/// The shell's window "main". A close-request listener holds the window open: only `destroy`
/// closes it while one is registered.
export interface ShellWindow {
  onFocusChanged(handler: (focused: boolean) => void): Promise<Unlisten>;
  onCloseRequested(handler: () => void): Promise<Unlisten>;
  destroy(): Promise<void>;
}

export interface CloseTimers {
  setTimeoutImpl(fn: () => void, ms: number): unknown;
  clearTimeoutImpl(handle: unknown): void;
}

/// What the provider hands the window's close flow: the hooks and the engine's flush, which run
/// under the close budget, then the preferences, the writer's word and the window's end.
export interface CloseSteps extends Partial<CloseTimers> {
  beforeClose: ReadonlyArray<() => Promise<unknown>>;
  flush: () => Promise<unknown>;
  persistPrefs: () => Promise<unknown>;
  destroy: () => Promise<unknown>;
  onSendTimedOut: () => void;
  /// False keeps the window.
  mayClose: () => Promise<boolean>;
}

/// Runs the close steps in their order and budget; settles once the window has gone or stayed.
export type CloseFlow = (steps: CloseSteps) => Promise<void>;

export interface EngineServices {
  serviceOrigin: string;
  openLibrary(owner: LibraryOwner): Promise<LibraryStorage>;
  buildTransport(binding: SessionBinding): SyncTransport;
  buildEngine(parts: {
    storage: LibraryStorage;
    transport: SyncTransport;
    telemetry: { record(event: EngineTelemetryEvent): void };
  }): ProviderEngine;
  telemetry: EngineTelemetry;
  platform: PagePlatform;
  /// Null where the page runs without the shell's window.
  window: ShellWindow | null;
  isWritable: WritableCheck;
  /// The window's close flow, which the desktop layer owns and the provider's mount hands in.
  closeFlow: CloseFlow;
  /// Settles once the page has painted what it was asked to render; at once without it.
  afterPaint?: () => Promise<void>;
  now?: () => number;
  /// The timers of the close budget and of the start's wait; the page's own timers unless a test
  /// hands in its own.
  closeTimers?: CloseTimers;
}

