/// The arc provider's value, what a request answers, what the ask panel shows, and the value
/// seen outside a provider.

import { createContext } from "react";
import type { ArcEligibility, ArcOverview, FullArcReport } from "../../contract";
import type { CapabilityState } from "../../session";
import { NEEDS_CONNECTION } from "../regionView";

export type ArcRead = "pending" | "settled";

export type ArcRequestResult =
  /// The report the request wrote, already cached.
  | { kind: "report"; report: FullArcReport }
  /// A failure that was not clear about itself, after which a new report showed in the overview.
  | { kind: "recovered"; id: number }
  /// The sentence to show; empty when a request was already running.
  | { kind: "refusal"; text: string };

export interface ArcState {
  /// Of the capability word `arc`.
  capability: CapabilityState;
  /// `pending` until the first overview read has ended, whichever way.
  read: ArcRead;
  /// The last overview read successfully; kept through failed reads.
  overview: ArcOverview | null;
  /// The last read failed, or the machine is offline.
  countsStale: boolean;
  /// A report request is running.
  pending: boolean;
  /// An unforced overview read.
  refresh(): Promise<void>;
  request(): Promise<ArcRequestResult>;
  /// The whole report when this provider has it.
  reportFor(id: number): FullArcReport | null;
  /// The whole report, from the cache or from the service; a failure reaches the caller.
  loadReport(id: number): Promise<FullArcReport>;
}

export const ARC_NOT_MOUNTED = "arc_not_mounted";

/// The value outside a provider: nothing is read and nothing is sent.
export const UNPROVIDED_ARC: ArcState = {
  capability: "unknown",
  read: "pending",
  overview: null,
  countsStale: false,
  pending: false,
  refresh: async () => undefined,
  request: async () => ({ kind: "refusal", text: "" }),
  reportFor: () => null,
  loadReport: async () => {
    throw new Error(ARC_NOT_MOUNTED);
  },
};

export const ArcContext = createContext<ArcState>(UNPROVIDED_ARC);

/// What the ask panel shows.
export type ArcView =
  | { kind: "soon" }
  | { kind: "unread" }
  | { kind: "noOverview"; reason: string }
  | { kind: "countsUnavailable" }
  | { kind: "eligible"; eligibility: ArcEligibility }
  | { kind: "notEnough"; eligibility: ArcEligibility };

/// The ask panel's view, the first rule that holds winning.
export function arcView(state: Pick<ArcState, "capability" | "read" | "overview" | "countsStale">): ArcView {
  if (state.capability === "absent") return { kind: "soon" };
  if (state.overview === null) return state.read === "pending" ? { kind: "unread" } : { kind: "noOverview", reason: NEEDS_CONNECTION };
  if (state.countsStale) return { kind: "countsUnavailable" };
  const { eligibility } = state.overview;
  return eligibility.eligible ? { kind: "eligible", eligibility } : { kind: "notEnough", eligibility };
}

/// Why the ask button cannot run: offline, or the account not known yet.
export function arcInertReason(online: boolean, capability: CapabilityState): string | null {
  return !online || capability === "unknown" ? NEEDS_CONNECTION : null;
}
