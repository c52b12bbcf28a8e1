/// Keeps the reports tab's per-draft slots for as long as the app shell lives and hands the open
/// draft's controller down.

import { useLayoutEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import type { ServerId } from "../../contract";
import { ReportsContext } from "./reportsContext";
import { createReportsStore } from "./reportsController";
import type { ReportsDeskTools } from "./reportsDesk";

export interface ReportsProviderProps {
  /// The server id of the draft open on the desk, or null.
  openId: ServerId | null;
  /// The app shell's desk tools.
  tools: ReportsDeskTools;
  /// Server ids of the drafts the engine lists; idle slots of any other draft are forgotten.
  listedIds: ReadonlySet<ServerId>;
  children?: ReactNode;
}

/// Provides `useReports` to the app shell's subtree.
export function ReportsProvider({ openId, tools, listedIds, children }: ReportsProviderProps) {
  const [store] = useState(() => createReportsStore(tools));
  // Both are read when an operation runs, so they are set during render: the controller this
  // render hands down already acts on the draft it shows, never on the previous one.
  store.setTools(tools);
  store.setOpenId(openId);
  useLayoutEffect(() => store.setListedIds(listedIds), [store, listedIds]);
  const value = useSyncExternalStore(store.subscribe, store.view, store.view);
  return <ReportsContext.Provider value={value}>{children}</ReportsContext.Provider>;
}
