/// Gives views an engine value made by a test, as the provider gives its own: through the value's
/// context and through a store whose subscribers hear of each new value a later render gives.

import { useLayoutEffect, useState, type ReactNode } from "react";
import { EngineContext, EngineStoreContext, type EngineContextValue, type EngineStore } from "../engineContext";

class FixedStore implements EngineStore {
  readonly #listeners = new Set<() => void>();
  value: EngineContextValue;
  readonly live: EngineContextValue;

  constructor(value: EngineContextValue) {
    this.value = value;
    // A test's value may leave out what it does not use: every field is read from the latest
    // value when it is read.
    this.live = new Proxy({} as EngineContextValue, { get: (_, key) => this.value[key as keyof EngineContextValue] });
  }

  subscribe = (listener: () => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  getState = () => this.value;

  tell(): void {
    for (const listener of [...this.#listeners]) listener();
  }
}

export function FixedEngine({ value, children }: { value: EngineContextValue; children?: ReactNode }) {
  const [store] = useState(() => new FixedStore(value));
  store.value = value;
  useLayoutEffect(() => store.tell(), [store, value]);
  return (
    <EngineStoreContext.Provider value={store}>
      <EngineContext.Provider value={value}>{children}</EngineContext.Provider>
    </EngineStoreContext.Provider>
  );
}
