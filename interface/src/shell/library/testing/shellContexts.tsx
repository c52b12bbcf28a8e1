/// The account, desk client and engine contexts the library providers read, as plain values a
/// test can change between renders.

import type { ReactNode } from "react";
import { AccountContext, DeskApiContext, type AccountValue } from "../../../session/accountContext";
import type { CapabilityState } from "../../../session/accountState";
import type { DeskApiClient } from "../../../session/deskApiClient";
import { type EngineContextValue } from "../../../writing-core/provider/engineContext";
import { FixedEngine } from "../../../writing-core/provider/testing/FixedEngine";

// State updates from fake replies are wrapped in act; React checks this flag to accept them.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface ShellInputs {
  client: DeskApiClient;
  capabilities: Record<string, CapabilityState>;
  online: boolean;
  lastPullAt: string | null;
  engineTrace: string[];
}

export function ShellContexts({ inputs, children }: { inputs: ShellInputs; children?: ReactNode }) {
  const account = {
    status: "ready",
    account: null,
    capability: (word: string) => inputs.capabilities[word] ?? "absent",
    refresh: async () => undefined,
  } as AccountValue;
  const engine = {
    online: inputs.online,
    lastPullAt: inputs.lastPullAt,
    refresh: async () => {
      inputs.engineTrace.push("engine.refresh");
    },
    adoptFiling: async () => {
      inputs.engineTrace.push("engine.adoptFiling");
    },
  } as unknown as EngineContextValue;
  return (
    <DeskApiContext.Provider value={inputs.client}>
      <AccountContext.Provider value={account}>
        <FixedEngine value={engine}>{children}</FixedEngine>
      </AccountContext.Provider>
    </DeskApiContext.Provider>
  );
}
