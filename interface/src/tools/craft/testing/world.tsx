/// The providers the craft and share views read, filled with fakes.

import { useMemo, useState, type ReactNode } from "react";
import { vi, type Mock } from "vitest";

import { PrefsContext, type PrefsContextValue } from "../../../desktop/PrefsProvider";
import { DEFAULT_PREFS, type Prefs } from "../../../desktop/prefs";
import { CraftAnalysisContext, DEFAULT_CRAFT_ANALYSIS_STATE, type CraftAnalysisState } from "../../../editor/analysis";
import { HostBindingsProvider, type HostBindings } from "../../../host/bindings";
import type { CapabilityState } from "../../../session";
import { AccountContext, DeskApiContext, type AccountValue } from "../../../session/accountContext";
import { DeskToolsContext, UNBOUND_DESK_TOOLS } from "../../desk";
import { LinkRevealProvider } from "../../share";
import type { FakeDesk } from "./fakeDesk";

export interface WorldOptions {
  desk: FakeDesk;
  capabilities?: Record<string, CapabilityState>;
  craft?: Partial<CraftAnalysisState>;
  handOver?: () => Promise<void>;
  openUrl?: Mock<(url: string) => Promise<void>>;
  prefs?: Partial<Prefs>;
}

/// Builds a wrapper for `render`; `prefsSeen` records every preference change.
export function makeWorld(options: WorldOptions) {
  const openUrl = options.openUrl ?? vi.fn(async (_url: string) => undefined);
  const prefsSeen: Partial<Prefs>[] = [];
  const account: AccountValue = {
    status: "ready",
    account: null,
    capability: (word) => options.capabilities?.[word] ?? "available",
    refresh: async () => undefined,
  };
  const bindings = { opener: async () => ({ openUrl }) } as unknown as HostBindings;
  const tools = { ...UNBOUND_DESK_TOOLS, handOver: options.handOver ?? (async () => undefined) };
  const craft = { ...DEFAULT_CRAFT_ANALYSIS_STATE, ...options.craft };

  function FakePrefs({ children }: { children: ReactNode }) {
    const [prefs, setState] = useState<Prefs>({ ...DEFAULT_PREFS, ...options.prefs });
    const value = useMemo<PrefsContextValue>(
      () => ({
        prefs,
        ready: true,
        setPrefs: (changes) => {
          prefsSeen.push(changes);
          setState((was) => ({ ...was, ...changes }));
        },
        flush: async () => undefined,
      }),
      [prefs],
    );
    return <PrefsContext.Provider value={value}>{children}</PrefsContext.Provider>;
  }

  function Wrapper({ children }: { children: ReactNode }) {
    return (
      <HostBindingsProvider value={bindings}>
        <AccountContext.Provider value={account}>
          <DeskApiContext.Provider value={options.desk.client}>
            <FakePrefs>
              <DeskToolsContext.Provider value={tools}>
                <CraftAnalysisContext.Provider value={craft}>
                  <LinkRevealProvider>{children}</LinkRevealProvider>
                </CraftAnalysisContext.Provider>
              </DeskToolsContext.Provider>
            </FakePrefs>
          </DeskApiContext.Provider>
        </AccountContext.Provider>
      </HostBindingsProvider>
    );
  }

  return { Wrapper, openUrl, prefsSeen };
}
