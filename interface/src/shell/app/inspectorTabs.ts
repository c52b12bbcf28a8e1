/// Which inspector tabs the account may open: a tab is ready unless its capability word is
/// `absent`. Pure.

import type { InspectorTabId } from "../../desktop/prefs";
import { INSPECTOR_TABS } from "../../desktop/prefs";
import type { CapabilityState } from "../../session/accountState";

const TAB_CAPABILITY: Record<InspectorTabId, string> = {
  workshop: "workshop",
  reports: "reports",
  craft: "craft",
  scaffold: "craft",
  revisions: "versions_write",
  share: "share",
};

export function inspectorTabReady(tab: InspectorTabId, capability: (word: string) => CapabilityState): boolean {
  return capability(TAB_CAPABILITY[tab]) !== "absent";
}

/// The asked tab when it is ready, else the first ready one, else none.
export function effectiveInspectorTab(
  asked: InspectorTabId,
  capability: (word: string) => CapabilityState,
): InspectorTabId | null {
  if (inspectorTabReady(asked, capability)) return asked;
  return INSPECTOR_TABS.find((tab) => inspectorTabReady(tab, capability)) ?? null;
}
