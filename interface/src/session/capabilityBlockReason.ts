/// Why a control that needs a capability cannot act, or null when it can.

import type { CapabilityState } from "./accountState";

export function capabilityBlockReason(state: CapabilityState, online: boolean, fallback: string): string | null {
  if (state === "absent") return "Soon";
  if (!online || state === "unknown") return fallback;
  return null;
}
