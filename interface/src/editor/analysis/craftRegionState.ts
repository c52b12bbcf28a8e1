/// The availability of the Scaffold and Craft tabs. Pure.

import type { CapabilityState } from "../../session/accountState";

export const NEEDS_CONNECTION = "Needs a connection";

export type CraftRegionState = {
  /// The account lacks the `craft` capability: the tabs show "Soon".
  soon: boolean;
  /// Why the tabs cannot reach the service now, or null when they can.
  blocked: string | null;
};

export function craftRegionState(capability: CapabilityState, online: boolean): CraftRegionState {
  return {
    soon: capability === "absent",
    blocked: !online || capability === "unknown" ? NEEDS_CONNECTION : null,
  };
}
