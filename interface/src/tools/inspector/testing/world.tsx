/// The providers the inspector and the revisions panel read, filled with fakes the test steers.

import type { ReactNode } from "react";
import type { VersionDetail, VersionList } from "../../../contract";
import type { CapabilityState, DeskApiClient } from "../../../session";
import { AccountContext, DeskApiContext, type AccountValue } from "../../../session/accountContext";
import type { LocalDocument } from "../../../writing-core";
import { type EngineContextValue } from "../../../writing-core/provider/engineContext";
import { FixedEngine } from "../../../writing-core/provider/testing/FixedEngine";
import { DeskToolsContext, UNBOUND_DESK_TOOLS, type DeskTools } from "../../desk";
import { ReportsContext } from "../../reports/reportsContext";
import { DEFAULT_REPORTS, type ReportsController } from "../../reports";

export interface FakeEngine {
  online: boolean;
  lastPullAt: string | null;
  listVersions(localId: string): Promise<VersionList | null>;
  loadVersion(localId: string, versionId: number): Promise<VersionDetail | null>;
  refresh(): Promise<void>;
  storedDocument(localId: string): Promise<LocalDocument | null>;
}

export interface WorldOptions {
  capabilities?: Record<string, CapabilityState>;
  tools?: Partial<DeskTools>;
  engine?: Partial<FakeEngine>;
  api?: Partial<DeskApiClient>;
  reports?: Partial<ReportsController>;
}

/// A provider tree for `render`; each option replaces the matching fake.
export function worldOf(options: WorldOptions = {}) {
  const account: AccountValue = {
    status: "ready",
    account: null,
    capability: (word) => options.capabilities?.[word] ?? "available",
    refresh: async () => undefined,
  };
  const engine = {
    online: true,
    lastPullAt: null,
    listVersions: async () => ({ versions: [] }),
    loadVersion: async () => null,
    refresh: async () => undefined,
    storedDocument: async () => null,
    ...options.engine,
  } as unknown as EngineContextValue;
  const tools: DeskTools = { ...UNBOUND_DESK_TOOLS, handOver: async () => undefined, ...options.tools };
  const reports: ReportsController = { ...DEFAULT_REPORTS, ...options.reports };
  const api = (options.api ?? {}) as DeskApiClient;

  return function World({ children }: { children: ReactNode }) {
    return (
      <AccountContext.Provider value={account}>
        <DeskApiContext.Provider value={api}>
          <FixedEngine value={engine}>
            <DeskToolsContext.Provider value={tools}>
              <ReportsContext.Provider value={reports}>{children}</ReportsContext.Provider>
            </DeskToolsContext.Provider>
          </FixedEngine>
        </DeskApiContext.Provider>
      </AccountContext.Provider>
    );
  };
}
