/// The shell's small binding modules, each loaded on its first use so the script module stays
/// free of them until a flow needs one (the sign-in, the update flow, the public-site links).
import { createContext, useContext, type ReactNode } from "react";

export const hostBindings = {
  opener: () => import("./opener"),
  deepLink: () => import("./deep-link"),
  process: () => import("./process"),
  updater: () => import("./updater"),
};

export type HostBindings = typeof hostBindings;

const HostBindingsContext = createContext<HostBindings | null>(null);

/// Provides the binding loaders; tests provide fakes in their place.
export function HostBindingsProvider({ value = hostBindings, children }: { value?: HostBindings; children: ReactNode }) {
  return <HostBindingsContext.Provider value={value}>{children}</HostBindingsContext.Provider>;
}

/// The access point to the binding loaders.
export function useHostBindings(): HostBindings {
  const bindings = useContext(HostBindingsContext);
  if (!bindings) throw new Error("useHostBindings must be used inside HostBindingsProvider");
  return bindings;
}
