/// The engine provider's state and operations, apart from React: one controller per provider,
/// started when the provider mounts and torn down when it unmounts (and started again by a
/// remount). Every late step of a start checks that its mount is still live.

import { textToDoc, type DocumentKind } from "../../contract";
import { nowIso } from "../../session/telemetryBuffer";
import type { EngineEvent, FilingUpdate } from "../engine";
import { storageFailureCode, storageFailureSentence, UnsupportedDocumentError } from "../errors";
import type { LocalDocument } from "../records";
import type { LibraryStorage } from "../storage";
import type { SessionBinding, SyncTransport } from "../transport";
import { installCloseHook, makeCloseRunner, type CloseRunner } from "./closeHook";
import type { BeforeCloseHook, CloseQuestion, EngineOperations, EngineState } from "./engineContext";
import { isGoneOnServer } from "../listing";
import { whenCreated } from "../whenCreated";
import type { EngineServices, ProviderEngine } from "./engineServices";
import { makeGuardedEdit, type DraftChange, type EditOptions } from "./guardedEdit";
import { KeepRegistry, type KeepResult } from "./keepRegistry";
import { placeWithStep } from "./listingSteps";
import { openLease, type OpenLease } from "./openLease";
import { serviceIdsAfter, serviceIdsOf } from "./serviceIds";
import { sortLibraryDocuments } from "./sortLibraryDocuments";
import { startSync } from "./startSync";

export interface EngineSession {
  userId: string | null;
  bindSession(): SessionBinding;
}

/// How long the start's pull waits for the draft the shell reopens to be painted. The pull's own
/// work (a listing of the whole library, then every draft's reconcile, and what views load after
/// it) held the editor of a large library back by a few hundred milliseconds; past this wait the
/// pull goes ahead whatever the page shows (a hidden page paints nothing).
export const START_PULL_WAIT_MS = 2_000;

export const INITIAL_ENGINE_STATE: EngineState = {
  status: "starting",
  error: null,
  documents: [],
  serviceIds: new Set(),
  online: true,
  queueDepth: 0,
  waitingToSend: 0,
  lastPullAt: null,
  refreshing: false,
  unwritten: new Set(),
};

interface Mount {
  live: boolean;
  removals: Array<() => void>;
  abort: AbortController;
}

type Fields = { event: string } & Record<string, unknown>;

function sameRecords(a: readonly LocalDocument[], b: readonly LocalDocument[]): boolean {
  return a.length === b.length && a.every((doc, at) => doc === b[at]);
}

export class EngineController implements EngineOperations {
  #state: EngineState = INITIAL_ENGINE_STATE;
  readonly #listeners = new Set<() => void>();
  readonly #services: EngineServices;
  readonly #session: EngineSession;
  readonly #prefsFlush: () => Promise<unknown>;
  readonly #lastOpen: () => string | null;
  /// Called when a view opens a draft while the start's pull waits for it.
  #onFirstOpen: (() => void) | null = null;
  readonly #registry = new KeepRegistry();
  readonly #hooks: Array<{ hook: BeforeCloseHook }> = [];
  #closeQuestion: { ask: CloseQuestion } | null = null;
  /// Drafts whose last edit the library refused: the words are only in the views' memory.
  readonly #unstored = new Set<string>();
  readonly #now: () => number;
  #mount: Mount | null = null;
  #engine: ProviderEngine | null = null;
  #previous: ProviderEngine | null = null;
  #transport: SyncTransport | null = null;
  #closeRunner: CloseRunner | null = null;
  #pullInFlight: Promise<void> | null = null;
  /// A pull that starts once the one in flight has ended.
  #pullQueued: Promise<void> | null = null;
  /// The pull in flight began offline or went offline on the way, so it may have done nothing.
  #pullMissedOnline = false;
  /// From the start of a mount until its library is first shown.
  #starting = false;
  /// The library changed while the start read what it shows.
  #changedWhileStarting = false;

  /// `prefsFlush` is read at close time, so it always reaches the current preferences;
  /// `lastOpen` names the draft the preferences say was open, once they are read.
  constructor(
    services: EngineServices,
    session: EngineSession,
    prefsFlush: () => Promise<unknown>,
    lastOpen: () => string | null = () => null,
  ) {
    this.#services = services;
    this.#session = session;
    this.#prefsFlush = prefsFlush;
    this.#lastOpen = lastOpen;
    this.#now = services.now ?? Date.now;
  }

  get state(): EngineState {
    return this.#state;
  }

  subscribe(listener: () => void): () => void {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  /// Every view reading the provider renders again on a change, so a patch that changes
  /// nothing (a recount that finds the same number) tells no one.
  #set(patch: Partial<EngineState>): void {
    const keys = Object.keys(patch) as Array<keyof EngineState>;
    if (keys.every((key) => Object.is(patch[key], this.#state[key]))) return;
    this.#state = { ...this.#state, ...patch };
    for (const listener of [...this.#listeners]) listener();
  }

  #record(fields: Fields): void {
    this.#services.telemetry.record({ ...fields, ts: nowIso(this.#now()) });
  }

  #fail(failure: unknown): void {
    this.#set({ status: "unavailable", error: storageFailureSentence(failure) });
    this.#record({ event: "app_error", name: storageFailureCode(failure), fatal: true, area: "storage" });
  }

  /// Opens the library, builds and recovers the engine, and connects it to the platform.
  async start(): Promise<void> {
    const mount: Mount = { live: true, removals: [], abort: new AbortController() };
    this.#mount = mount;
    this.#starting = true;
    const services = this.#services;
    this.#set({ ...INITIAL_ENGINE_STATE, online: services.platform.onlineFlag() ?? true });
    services.telemetry.setSignedIn(true);

    let engine: ProviderEngine;
    let storage: LibraryStorage;
    let transport: SyncTransport;
    try {
      storage = await services.openLibrary({ origin: services.serviceOrigin, userId: this.#session.userId ?? "" });
      const quarantined = await storage.quarantined();
      const dropped = await storage.droppedOpCount();
      if (quarantined.length > 0 || dropped > 0) {
        const name = quarantined.length > 0 ? "storage_quarantined" : "storage_dropped_ops";
        this.#record({ event: "app_error", name, fatal: false, area: "storage" });
      }
      transport = services.buildTransport(this.#session.bindSession());
      engine = services.buildEngine({
        storage,
        transport,
        telemetry: {
          record: (event) => {
            if (mount.live) services.telemetry.record(event);
          },
        },
      });
    } catch (failure) {
      if (mount.live) this.#fail(failure);
      return;
    }
    if (!mount.live) {
      engine.dispose();
      return;
    }
    this.#engine = engine;
    this.#transport = transport;
    mount.removals.push(engine.subscribe((event) => this.#onEvent(event)));

    let shown: Pick<EngineState, "documents" | "serviceIds" | "queueDepth" | "waitingToSend">;
    try {
      // The engine records "sync_recovered" itself through the sink above; recording it here
      // again would count every start twice.
      await engine.recover();
      // Views render the whole library whenever the list changes, so recovery's changes are not
      // shown one by one: the list and counts read after it hold them. A change that lands while
      // they are read makes them be read again.
      do {
        this.#changedWhileStarting = false;
        const documents = sortLibraryDocuments(await engine.listDocuments());
        const queueDepth = await engine.queueDepth();
        shown = { documents, serviceIds: serviceIdsOf(documents), queueDepth, waitingToSend: await this.#waitingCount(engine) };
        if (!mount.live) return;
      } while (this.#changedWhileStarting);
    } catch (failure) {
      if (mount.live) this.#fail(failure);
      return;
    }

    const online = services.platform.onlineFlag() ?? true;
    this.#starting = false;
    this.#set({ ...shown, online, status: "ready" });
    this.#record({ event: "app_open", coldStart: true });

    mount.removals.push(
      services.platform.onOnline(() => {
        engine.setOnline(true);
        this.#set({ online: true });
        void this.#refreshOnline();
      }),
      services.platform.onOffline(() => {
        this.#pullMissedOnline = true;
        engine.setOnline(false);
        this.#set({ online: false });
      }),
    );
    void this.#listenToWindow(engine, mount);
    const reopened = this.#reopenPainted(shown.documents, mount);

    const pull = async () => {
      await reopened;
      if (mount.live) await this.refresh();
    };
    await startSync(engine, online, pull, () =>
      this.#record({ event: "sync_save_failed", errorKind: "network", attempts: 1, willRetry: true }),
    );
    if (!mount.live) return;
    // The host takes the library's pieces now, while the writer reads, so the first change of
    // a large library carries only itself; the open did not wait for them.
    engine.prepareWrites().catch((failure: unknown) => {
      // The next write hands over whatever the host lacks itself.
      console.warn("handing the library to the host ahead of its writes failed", failure);
    });
  }

  /// Settles once the draft the shell reopens at start has been opened by a view and painted, or
  /// after START_PULL_WAIT_MS; at once when there is no such draft.
  #reopenPainted(documents: readonly LocalDocument[], mount: Mount): Promise<void> {
    const localId = this.#lastOpen();
    if (localId === null || !documents.some((doc) => doc.localId === localId)) return Promise.resolve();
    const timers = this.#services.closeTimers;
    const afterPaint = this.#services.afterPaint ?? (() => Promise.resolve());
    return new Promise((resolve) => {
      const done = () => {
        if (timers) timers.clearTimeoutImpl(cap);
        else clearTimeout(cap as ReturnType<typeof setTimeout>);
        this.#onFirstOpen = null;
        resolve();
      };
      const cap = timers ? timers.setTimeoutImpl(done, START_PULL_WAIT_MS) : setTimeout(done, START_PULL_WAIT_MS);
      mount.removals.push(done);
      // Whichever draft a view opens first is what the writer sees first.
      this.#onFirstOpen = () => {
        this.#onFirstOpen = null;
        void afterPaint().then(done);
      };
    });
  }

  async #listenToWindow(engine: ProviderEngine, mount: Mount): Promise<void> {
    const win = this.#services.window;
    const listenToPage = () => {
      if (mount.live) mount.removals.push(this.#services.platform.onFocus(() => void this.refresh()));
    };
    if (win === null) {
      listenToPage();
      return;
    }
    const runner = makeCloseRunner({
      closeFlow: this.#services.closeFlow,
      beforeClose: () => this.#hooks.map((entry) => entry.hook),
      flush: () => engine.flush(),
      persistPrefs: () => this.#prefsFlush(),
      destroyWindow: () => win.destroy(),
      unstoredDrafts: () => this.#unstored.size,
      closeQuestion: () => this.#closeQuestion?.ask ?? null,
      record: (fields) => this.#record(fields),
      timers: this.#services.closeTimers,
    });
    const failed = await installCloseHook(
      win,
      {
        live: () => mount.live,
        own: (remove) => mount.removals.push(remove),
      },
      {
        onFocusGained: () => void this.refresh(),
        runner,
        installRunner: (installed) => {
          this.#closeRunner = installed;
        },
        onCloseFailed: (failure) => {
          // The window stays open and the writer can close it again; nothing else is owed.
          console.warn("closing the window failed", failure);
        },
      },
    );
    if (failed !== "none") listenToPage();
  }

  /// Stops everything the mount started. The engine is kept as the previous one, so an edit
  /// committed while the views unmount still reaches the library.
  teardown(): void {
    const mount = this.#mount;
    if (mount === null) return;
    this.#mount = null;
    mount.live = false;
    mount.abort.abort();
    for (const remove of mount.removals) remove();
    this.#closeRunner = null;
    // A pull of the engine going away must not be shared with the next mount's refresh.
    this.#pullInFlight = null;
    this.#pullQueued = null;
    if (this.#engine) {
      this.#engine.dispose();
      this.#previous = this.#engine;
    }
    this.#engine = null;
    this.#transport = null;
  }

  #onEvent(event: EngineEvent): void {
    if (this.#starting && (event.type === "document" || event.type === "removed" || event.type === "queue")) {
      this.#changedWhileStarting = true;
      return;
    }
    switch (event.type) {
      case "document":
        this.#putDocument(event.doc, true);
        if (isGoneOnServer(event.doc)) void this.#recount();
        return;
      case "removed":
        this.#placeDocument(event.localId, null);
        return;
      case "online":
        if (!event.online) this.#pullMissedOnline = true;
        this.#set({ online: event.online });
        return;
      case "kept":
        this.#registry.noteKept(event.from, event.to);
        return;
      case "queue":
        this.#set({ queueDepth: event.depth, waitingToSend: event.waiting });
        return;
      case "unwritten":
        this.#set({ unwritten: new Set(event.localIds) });
        return;
    }
  }

  /// Moves only the changed draft's row: one draft's change costs a search, not a sort of the
  /// whole library.
  #putDocument(doc: LocalDocument, checkListing: boolean): void {
    const listed = !checkListing || this.#engine === null || this.#engine.isListed(doc);
    this.#placeDocument(doc.localId, listed ? doc : null);
  }

  #placeDocument(localId: string, doc: LocalDocument | null): void {
    const { documents: listed, serviceIds } = this.#state;
    const { documents, before } = placeWithStep(listed, localId, doc);
    this.#set({ documents, serviceIds: serviceIdsAfter(serviceIds, documents, before, doc) });
  }

  async #recount(): Promise<void> {
    const engine = this.#engine;
    if (engine === null) return;
    this.#set({ waitingToSend: await this.#waitingCount(engine) });
  }

  async #waitingCount(engine: ProviderEngine): Promise<number> {
    try {
      return await engine.waitingToSend();
    } catch {
      // The count is a hint on the status line; a read that fails leaves the last one showing.
      return this.#state.waitingToSend;
    }
  }

  refresh(): Promise<void> {
    const engine = this.#engine;
    if (engine === null) return Promise.resolve();
    if (this.#pullInFlight === null) {
      this.#pullMissedOnline = !this.#state.online;
      const pulling = this.#pull(engine).finally(() => {
        if (this.#pullInFlight === pulling) this.#pullInFlight = null;
      });
      this.#pullInFlight = pulling;
    }
    return this.#pullInFlight;
  }

  /// The pull for coming online. A pull already out that began offline, or went offline on the
  /// way, may have done nothing (the engine's pull returns at once while offline), and sharing
  /// it would leave the library unpulled until the next focus: a new pull follows it instead.
  #refreshOnline(): Promise<void> {
    const current = this.#pullInFlight;
    if (current === null || !this.#pullMissedOnline) return this.refresh();
    if (this.#pullQueued === null) {
      const queued = current.then(() => {
        if (this.#pullQueued === queued) this.#pullQueued = null;
        return this.refresh();
      });
      this.#pullQueued = queued;
    }
    return this.#pullQueued;
  }

  async #pull(engine: ProviderEngine): Promise<void> {
    const started = this.#now();
    this.#set({ refreshing: true });
    try {
      await engine.pullAll();
      const documents = sortLibraryDocuments(await engine.listDocuments());
      // The pull's changes reached the list through their events, as the very records the
      // listing holds; a list that matches is kept, so no view renders the library again.
      if (!sameRecords(documents, this.#state.documents)) this.#set({ documents, serviceIds: serviceIdsOf(documents) });
      await this.#recount();
      this.#set({ lastPullAt: nowIso(this.#now()) });
      this.#record({ event: "sync_pull_ok", documents: documents.length, latencyMs: Math.max(0, this.#now() - started) });
    } catch {
      // The engine reports the pull's own failure; here it only must not reach the caller.
      this.#record({ event: "sync_pull_failed", errorKind: "network" });
    } finally {
      this.#set({ refreshing: false });
    }
  }

  async flush(): Promise<void> {
    await this.#engine?.flush();
  }

  /// Reads the waiting count afresh and shows it; a library that cannot be read fails.
  async countWaiting(): Promise<number> {
    const engine = this.#engine;
    if (engine === null) return this.#state.waitingToSend;
    const waitingToSend = await engine.waitingToSend();
    this.#set({ waitingToSend });
    return waitingToSend;
  }

  async createDocument(kind: DocumentKind = "poem"): Promise<LocalDocument | null> {
    const engine = this.#engine;
    if (engine === null) return null;
    const doc = await engine.createDocument({ kind, title: "", contentJson: textToDoc("") });
    this.#putDocument(doc, false);
    return doc;
  }

  async edit(localId: string, change: DraftChange, options?: EditOptions): Promise<void> {
    const engine = this.#engine ?? this.#previous;
    if (engine === null) return;
    const guarded = makeGuardedEdit(
      engine,
      this.#registry,
      () => this.#record({ event: "app_error", name: "unsupported_document_write_refused", fatal: false, area: "editor" }),
      this.#services.isWritable,
    );
    try {
      await guarded(localId, change, options);
    } catch (failure) {
      if (!(failure instanceof UnsupportedDocumentError)) {
        this.#unstored.add(localId);
        this.#recordWriteFailed();
      }
      throw failure;
    }
    this.#unstored.delete(localId);
  }

  #recordWriteFailed(): void {
    this.#record({ event: "app_error", name: "storage_write_failed", fatal: false, area: "storage" });
  }

  async resolveConflict(localId: string, choice: "keep_mine" | "keep_server"): Promise<void> {
    const engine = this.#engine;
    if (engine === null) return;
    this.#putDocument(await engine.resolveConflict(localId, choice), true);
  }

  async archive(localId: string, archived: boolean): Promise<void> {
    const engine = this.#engine;
    if (engine === null) return;
    let doc: LocalDocument;
    try {
      doc = await engine.archive(localId, archived);
    } catch (failure) {
      this.#recordWriteFailed();
      throw failure;
    }
    this.#putDocument(doc, true);
  }

  async forgetDocument(localId: string, options?: { onlyIfSent?: boolean; onlyIfGone?: boolean }): Promise<boolean> {
    return (await this.#engine?.forgetDocument(localId, options)) ?? false;
  }

  async adoptFiling(updates: readonly FilingUpdate[]): Promise<void> {
    if (updates.length === 0) return;
    await this.#engine?.adoptFiling(updates);
  }

  openLease(localId: string): OpenLease {
    const lease = openLease(this.#engine, localId);
    this.#onFirstOpen?.();
    return lease;
  }

  keepAsNew(localId: string): Promise<KeepResult | null> {
    const engine = this.#engine;
    if (engine === null) return Promise.reject(new Error("engine_unavailable"));
    return this.#registry.keep(localId, () => engine.keepAsNew(localId));
  }

  isKept(localId: string): boolean {
    return this.#registry.isKept(localId);
  }

  async deleteGone(localId: string): Promise<boolean> {
    const engine = this.#engine;
    if (engine === null) throw new Error("engine_unavailable");
    return engine.forgetDocument(localId, { onlyIfGone: true });
  }

  async whenCreated(localId: string): Promise<number | null> {
    const engine = this.#engine;
    const mount = this.#mount;
    if (engine === null || mount === null) return null;
    return whenCreated(engine, localId, mount.abort.signal);
  }

  trashEngine(): ProviderEngine | null {
    return this.#engine;
  }

  async pullDocument(id: number): Promise<LocalDocument | null> {
    const engine = this.#engine;
    if (engine === null) return null;
    try {
      return await engine.pull(id);
    } catch {
      // A draft that cannot be pulled now is shown as not found; the engine recorded why.
      return null;
    }
  }

  async closeWindow(): Promise<void> {
    await this.#closeRunner?.();
  }

  registerCloseQuestion(ask: CloseQuestion): () => void {
    const entry = { ask };
    this.#closeQuestion = entry;
    return () => {
      if (this.#closeQuestion === entry) this.#closeQuestion = null;
    };
  }

  registerBeforeClose(hook: BeforeCloseHook): () => void {
    // Each registration is its own entry, so the same hook registered twice is removed once per
    // removal function.
    const entry = { hook };
    this.#hooks.push(entry);
    return () => {
      const at = this.#hooks.indexOf(entry);
      if (at >= 0) this.#hooks.splice(at, 1);
    };
  }

  async #serverIdOf(localId: string): Promise<{ transport: SyncTransport; id: number } | null> {
    const engine = this.#engine;
    const transport = this.#transport;
    if (engine === null || transport === null) return null;
    const doc = await engine.getDocument(localId);
    return doc?.id ? { transport, id: doc.id } : null;
  }

  async listVersions(localId: string) {
    const target = await this.#serverIdOf(localId);
    return target ? target.transport.versions(target.id) : null;
  }

  async loadVersion(localId: string, versionId: number) {
    const target = await this.#serverIdOf(localId);
    return target ? target.transport.version(target.id, versionId) : null;
  }

  async storedDocument(localId: string): Promise<LocalDocument | null> {
    return (await this.#engine?.getDocument(localId)) ?? null;
  }
}
