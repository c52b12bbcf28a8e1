/// Whether an export may start now, and what the control says when it may not. Pure.

import type { CapabilityState } from "../../session";

export interface ExportGate {
  canExport: boolean;
  reason: string | null;
}

/// The reason both callers give while offline or while the capability is not yet known.
export const EXPORT_BLOCKED_REASON = "Needs a connection";

/// `present`: there is something to export (an open draft with a server id; a book with at
/// least one piece). Nothing to export says nothing; an absent capability says "Soon".
export function exportGate(capability: CapabilityState, online: boolean, present: boolean, blockedReason: string): ExportGate {
  if (!present) return { canExport: false, reason: null };
  if (capability === "absent") return { canExport: false, reason: "Soon" };
  if (!online || capability === "unknown") return { canExport: false, reason: blockedReason };
  return { canExport: true, reason: null };
}
