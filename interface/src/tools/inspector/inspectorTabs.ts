/// The inspector's six tabs, each behind a capability word of the account, and which of them the
/// panel opens. Pure.

import type { InspectorTabId } from "../../desktop/prefs";
import type { CapabilityState } from "../../session";

export interface InspectorTab {
  id: InspectorTabId;
  label: string;
  eyebrow: string;
  capability: string;
  /// The tab's number in the Cmd or Ctrl + digit shortcuts.
  digit: number;
}

export const INSPECTOR_TABS: readonly InspectorTab[] = Object.freeze([
  { id: "workshop", label: "Workshop", eyebrow: "WORKSHOP", capability: "workshop", digit: 1 },
  { id: "reports", label: "Reports", eyebrow: "REPORTS", capability: "reports", digit: 2 },
  { id: "craft", label: "Craft", eyebrow: "CRAFT", capability: "craft", digit: 3 },
  { id: "scaffold", label: "Scaffold", eyebrow: "SCAFFOLD", capability: "craft", digit: 4 },
  { id: "revisions", label: "Revisions", eyebrow: "REVISIONS", capability: "versions_write", digit: 5 },
  { id: "share", label: "Share", eyebrow: "SHARE", capability: "share", digit: 6 },
]);

export type InspectorTabState = "ready" | "soon";
export type InspectorTabStates = ReadonlyMap<InspectorTabId, InspectorTabState>;

/// `soon` for a tab whose capability is `absent`; an account still loading leaves every tab ready.
export function inspectorTabStates(capability: (word: string) => CapabilityState): InspectorTabStates {
  return new Map(INSPECTOR_TABS.map((tab) => [tab.id, capability(tab.capability) === "absent" ? "soon" : "ready"]));
}

/// True when the asked tab exists and is ready; an id outside the table never is.
export function inspectorTabIsReady(asked: string, states: InspectorTabStates): boolean {
  return states.get(asked as InspectorTabId) === "ready";
}

/// The asked tab when it is ready, else the first ready tab in table order, else null.
export function activeInspectorTab(asked: string, states: InspectorTabStates): InspectorTabId | null {
  if (inspectorTabIsReady(asked, states)) return asked as InspectorTabId;
  return INSPECTOR_TABS.find((tab) => states.get(tab.id) === "ready")?.id ?? null;
}

export function inspectorTabOf(id: InspectorTabId): InspectorTab {
  return INSPECTOR_TABS.find((tab) => tab.id === id)!;
}
