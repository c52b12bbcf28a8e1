/// Owns the engine of the signed-in account and gives every view one value through `useEngine`.
/// The session gate mounts one provider per user id, so a new account gets a new engine.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { useAuth } from "../../session/useAuth";
import {
  EngineContext,
  EngineStoreContext,
  liveEngineValue,
  type EngineContextValue,
  type EngineOperations,
  type EngineStore,
} from "./engineContext";
import { EngineController } from "./engineController";
import type { EngineServices } from "./engineServices";

/// What the provider reads of the writer's preferences: their save, which the close flow runs,
/// and the draft they say was open, once they are read.
export interface EnginePrefs {
  ready: boolean;
  prefs: { lastOpenLocalId: string | null };
  flush: () => Promise<unknown>;
}

export interface EngineProviderProps {
  services: EngineServices;
  /// The preferences of the page; null where there are none.
  prefs: EnginePrefs | null;
  children?: ReactNode;
}

/// Mounts the engine for the signed-in session and provides its value; `services` binds it to
/// the host (`hostEngineServices`) or to fakes.
export function EngineProvider({ services, prefs, children }: EngineProviderProps) {
  const auth = useAuth();
  // The close flow saves the preferences current when the window closes;
  // without one there is nothing of the writer's to save.
  const prefsFlush = useRef<() => Promise<unknown>>(async () => undefined);
  useEffect(() => {
    prefsFlush.current = prefs ? prefs.flush : async () => undefined;
  }, [prefs]);
  // Read when the library is ready, which may be before the preferences are.
  const lastOpen = useRef<string | null>(null);
  useEffect(() => {
    lastOpen.current = prefs?.ready ? prefs.prefs.lastOpenLocalId : null;
  }, [prefs]);

  const [controller] = useState(
    () =>
      new EngineController(
        services,
        { userId: auth.userId, bindSession: () => auth.bindSession() },
        () => prefsFlush.current(),
        () => lastOpen.current,
      ),
  );
  const subscribe = useCallback((listener: () => void) => controller.subscribe(listener), [controller]);
  const state = useSyncExternalStore(subscribe, () => controller.state);

  useEffect(() => {
    void controller.start();
    return () => controller.teardown();
  }, [controller]);

  // Operations keep their identity for the provider's life, so a view that registers a
  // before-close hook in an effect keeps its place in the hook order across state changes.
  const [operations] = useState<EngineOperations>(() => ({
    refresh: () => controller.refresh(),
    flush: () => controller.flush(),
    countWaiting: () => controller.countWaiting(),
    createDocument: (kind) => controller.createDocument(kind),
    edit: (localId, change, options) => controller.edit(localId, change, options),
    resolveConflict: (localId, choice) => controller.resolveConflict(localId, choice),
    archive: (localId, archived) => controller.archive(localId, archived),
    forgetDocument: (localId, options) => controller.forgetDocument(localId, options),
    adoptFiling: (updates) => controller.adoptFiling(updates),
    openLease: (localId) => controller.openLease(localId),
    keepAsNew: (localId) => controller.keepAsNew(localId),
    isKept: (localId) => controller.isKept(localId),
    deleteGone: (localId) => controller.deleteGone(localId),
    whenCreated: (localId) => controller.whenCreated(localId),
    trashEngine: () => controller.trashEngine(),
    pullDocument: (id) => controller.pullDocument(id),
    closeWindow: () => controller.closeWindow(),
    registerBeforeClose: (hook) => controller.registerBeforeClose(hook),
    registerCloseQuestion: (ask) => controller.registerCloseQuestion(ask),
    listVersions: (localId) => controller.listVersions(localId),
    loadVersion: (localId, versionId) => controller.loadVersion(localId, versionId),
    storedDocument: (localId) => controller.storedDocument(localId),
  }));
  const value = useMemo<EngineContextValue>(() => ({ ...state, ...operations }), [state, operations]);
  const [store] = useState<EngineStore>(() => ({
    subscribe,
    getState: () => controller.state,
    live: liveEngineValue(operations, () => controller.state),
  }));

  return (
    <EngineStoreContext.Provider value={store}>
      <EngineContext.Provider value={value}>{children}</EngineContext.Provider>
    </EngineStoreContext.Provider>
  );
}
