/// Holds the app shell's one link-reveal store, so a revealed link survives tab switches, the
/// inspector closing and visits to other drafts, and goes with the shell.

import { createContext, useMemo, useReducer, type ReactNode } from "react";

import { EMPTY_LINK_REVEAL, linkRevealReducer, type LinkReveal } from "./linkReveal";

export const LinkRevealContext = createContext<LinkReveal | null>(null);

export interface LinkRevealProviderProps {
  children?: ReactNode;
}

export function LinkRevealProvider({ children }: LinkRevealProviderProps) {
  const [state, send] = useReducer(linkRevealReducer, EMPTY_LINK_REVEAL);
  const value = useMemo<LinkReveal>(() => ({ state, send }), [state]);
  return <LinkRevealContext.Provider value={value}>{children}</LinkRevealContext.Provider>;
}
