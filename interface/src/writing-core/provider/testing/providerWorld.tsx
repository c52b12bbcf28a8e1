/// A provider over a real engine and an in-memory library file, with every platform port faked:
/// the session, the page's signals, the shell window (whose close button closes natively unless
/// someone listens for the close request), the telemetry sink, the clock and the close budget.

import { act, render } from "@testing-library/react";
import { Fragment, type ComponentType, type ReactNode } from "react";
import { runCloseFlow } from "../../../desktop/closeFlow";
import { PrefsContext, type PrefsContextValue } from "../../../desktop/PrefsProvider";
import { DEFAULT_PREFS } from "../../../desktop/prefs";
import { AuthContext, type AuthValue } from "../../../session/authContext";
import { createEngine, type EngineEvent } from "../../engine";
import { createLibraryFiles } from "../../library";
import type { LibraryStorage } from "../../storage";
import { FakeTransport } from "../../testing/fakeTransport";
import { createManualScheduler } from "../../testing/manualScheduler";
import { createMemoryStoreIo, type MemoryStoreIo } from "../../testing/memoryStoreIo";
import { settle } from "../../testing/settle";
import type { EngineContextValue } from "../engineContext";
import { EngineProvider } from "../EngineProvider";
import type { EngineServices, ProviderEngine } from "../engineServices";
import { useEngine } from "../useEngine";
import { deferred } from "../../../testing/deferred";

// State updates from fake signals are wrapped in act; React checks this flag to accept them.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export const ORIGIN = "http://localhost:3022";

type Handler = () => void;

export interface WorldOptions {
  userId?: string | null;
  files?: Record<string, string>;
  /// null: the page runs without the shell window.
  window?: "ok" | "focus-fails" | "close-fails" | null;
  online?: boolean | null;
  /// Holds the library open until the test lets it go.
  holdOpen?: boolean;
  pullOps?: Partial<Pick<ProviderEngine, "pullAll" | "pull" | "keepAsNew">>;
  isWritable?: (contentJson: unknown) => boolean;
  destroyFails?: boolean;
  /// The draft the preferences name as last open.
  lastOpenLocalId?: string;
  /// Each wait for the page to paint, held until the test lets it go.
  paints?: Array<() => void>;
}

export function makeWorld(options: WorldOptions = {}) {
  const log: string[] = [];
  /// What the close flow did, in order, with telemetry events among the steps.
  const timeline: string[] = [];
  const telemetry: Array<Record<string, unknown>> = [];
  const signedIn: boolean[] = [];
  const io: MemoryStoreIo = createMemoryStoreIo(options.files ?? {});
  // The page's turns between the steps of an open are tasks of the test's own page; the world's
  // steps are run by its scheduler and its awaits, so an open here takes them at once.
  const files = createLibraryFiles(io, async () => undefined);
  const scheduler = createManualScheduler();
  let clock = 1_000_000;
  const opening = deferred<void>();
  if (!options.holdOpen) opening.resolve();

  const page = { online: new Set<Handler>(), offline: new Set<Handler>(), focus: new Set<Handler>() };
  const on = (set: Set<Handler>) => (handler: Handler) => {
    set.add(handler);
    return () => set.delete(handler);
  };

  const focusListeners = new Set<(focused: boolean) => void>();
  const closeListeners = new Set<Handler>();
  const windowMode = options.window === undefined ? "ok" : options.window;
  const budget: Array<{ fn: () => void; ms: number; cleared: boolean }> = [];

  const engines: ProviderEngine[] = [];
  const storages: LibraryStorage[] = [];
  const transports: FakeTransport[] = [];
  const injected = new Set<(event: EngineEvent) => void>();
  let counter = 0;

  const services: EngineServices = {
    serviceOrigin: ORIGIN,
    openLibrary: async (owner) => {
      await opening.promise;
      const storage = await files.openLibrary(owner);
      storages.push(storage);
      return storage;
    },
    buildTransport: () => {
      const transport = new FakeTransport(() => scheduler.time);
      transports.push(transport);
      return transport;
    },
    buildEngine: (parts) => {
      const real = createEngine({ ...parts, scheduler, now: scheduler.now, newId: () => `local-${String(++counter).padStart(6, "0")}` });
      const engine: ProviderEngine = {
        ...real,
        setOnline: (online) => {
          log.push(`setOnline:${online}`);
          real.setOnline(online);
        },
        prepareWrites: () => {
          log.push("prepareWrites");
          return real.prepareWrites();
        },
        flush: () => {
          log.push("flush");
          timeline.push("flush");
          return real.flush();
        },
        subscribe: (listener) => {
          injected.add(listener);
          const stop = real.subscribe(listener);
          return () => {
            injected.delete(listener);
            stop();
          };
        },
        // The real pull asks the held transport for a listing that never comes.
        pullAll: async () => {
          log.push("pullAll");
        },
        ...options.pullOps,
      };
      engines.push(engine);
      return engine;
    },
    telemetry: {
      record: (event) => {
        const fields = event as Record<string, unknown>;
        telemetry.push(fields);
        timeline.push(fields.event === "app_error" ? `app_error:${String(fields.name)}` : String(fields.event));
      },
      setSignedIn: (value) => signedIn.push(value),
    },
    platform: {
      onlineFlag: () => (options.online === undefined ? true : options.online),
      onOnline: on(page.online),
      onOffline: on(page.offline),
      onFocus: on(page.focus),
    },
    window:
      windowMode === null
        ? null
        : {
            onFocusChanged: async (handler) => {
              if (windowMode === "focus-fails") throw new Error("host_unreachable");
              focusListeners.add(handler);
              return async () => {
                focusListeners.delete(handler);
              };
            },
            onCloseRequested: async (handler) => {
              if (windowMode === "close-fails") throw new Error("host_unreachable");
              closeListeners.add(handler);
              return async () => {
                closeListeners.delete(handler);
              };
            },
            destroy: async () => {
              if (options.destroyFails) throw new Error("host_unreachable");
              timeline.push("destroy");
            },
          },
    isWritable: options.isWritable ?? (() => true),
    closeFlow: runCloseFlow,
    afterPaint: options.paints === undefined ? undefined : () => new Promise<void>((resolve) => options.paints!.push(resolve)),
    now: () => clock,
    closeTimers: {
      setTimeoutImpl: (fn, ms) => {
        const entry = { fn, ms, cleared: false };
        budget.push(entry);
        return entry;
      },
      clearTimeoutImpl: (handle) => {
        (handle as { cleared: boolean }).cleared = true;
      },
    },
  };

  const auth = {
    status: "authed",
    userId: options.userId === undefined ? "writer-1" : options.userId,
    error: null,
    bindSession: () => ({ getToken: () => "token", handleUnauthorized: () => undefined }),
  } as unknown as AuthValue;

  const prefs: PrefsContextValue = {
    prefs: { ...DEFAULT_PREFS, expandedProjectIds: [], lastOpenLocalId: options.lastOpenLocalId ?? null },
    ready: true,
    setPrefs: () => undefined,
    flush: async () => {
      timeline.push("prefs");
    },
  };

  let current: EngineContextValue | null = null;
  function Probe() {
    current = useEngine();
    return null;
  }

  function mount(children: ReactNode = null, Wrapper: ComponentType<{ children?: ReactNode }> = Fragment) {
    return render(
      <Wrapper>
        <AuthContext.Provider value={auth}>
          <PrefsContext.Provider value={prefs}>
            <EngineProvider services={services} prefs={prefs}>
              <Probe />
              {children}
            </EngineProvider>
          </PrefsContext.Provider>
        </AuthContext.Provider>
      </Wrapper>,
    );
  }

  const flushAll = () => act(() => settle());

  return {
    log,
    timeline,
    telemetry,
    signedIn,
    io,
    engines,
    storages,
    transports,
    scheduler,
    mount,
    flushAll,
    value: () => {
      if (current === null) throw new Error("the provider has not rendered");
      return current;
    },
    events: (name: string) => telemetry.filter((event) => event.event === name),
    openLibrary: () => opening.resolve(),
    advanceClock: (ms: number) => {
      clock += ms;
    },
    goOnline: () => act(() => page.online.forEach((handler) => handler())),
    goOffline: () => act(() => page.offline.forEach((handler) => handler())),
    focusPage: () => act(() => page.focus.forEach((handler) => handler())),
    focusWindow: (focused: boolean) => act(() => focusListeners.forEach((handler) => handler(focused))),
    /// The window's close button: held by a close-request listener, else the window just closes.
    pressCloseButton: () =>
      act(() => {
        if (closeListeners.size === 0) timeline.push("native-close");
        else closeListeners.forEach((handler) => handler());
      }),
    listenerCounts: () => ({ focus: focusListeners.size, close: closeListeners.size, pageFocus: page.focus.size }),
    budget,
    inject: (event: EngineEvent) => act(() => injected.forEach((listener) => listener(event))),
  };
}
