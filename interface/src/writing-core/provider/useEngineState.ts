/// The part of the engine's state a view reads. `useEngine` renders its view again on every
/// change of the library (every draft's every save); a view that shows only the online flag or
/// the open draft picks that, and renders again only when what it picked changes.

import { useContext, useRef, useSyncExternalStore } from "react";
import { EngineStoreContext, type EngineState } from "./engineContext";

/// Picks with `select` and compares with `equal` (the same value unless given): while `equal`
/// holds, the view keeps the value it had and does not render again.
export function useEngineState<T>(select: (state: EngineState) => T, equal: (a: T, b: T) => boolean = Object.is): T {
  const store = useContext(EngineStoreContext);
  if (store === null) throw new Error("useEngineState must be used inside <EngineProvider>");
  const picked = useRef<{ state: EngineState; select: (state: EngineState) => T; value: T } | null>(null);
  const snapshot = () => {
    const state = store.getState();
    const last = picked.current;
    if (last !== null && last.state === state && last.select === select) return last.value;
    const value = select(state);
    const kept = last !== null && equal(last.value, value) ? last.value : value;
    picked.current = { state, select, value: kept };
    return kept;
  };
  return useSyncExternalStore(store.subscribe, snapshot);
}

/// Two objects of the same keys whose values are the same, key by key.
export function sameFields<T extends object>(a: T, b: T): boolean {
  const keys = Object.keys(a) as Array<keyof T>;
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}
