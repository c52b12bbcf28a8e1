/// The progress provider's value and how reads and goal changes move it. Pure.

import type { GoalInput, GoalRefusalField, ProgressSnapshot } from "../contract";
import type { CapabilityState } from "../session/accountState";

export type ProgressStatus = "loading" | "ready" | "unavailable";

export type GoalChangeResult = { ok: true } | { ok: false; refusal: GoalRefusalField | null };

export interface ProgressState {
  capability: CapabilityState;
  status: ProgressStatus;
  /// The last snapshot read or returned by a goal change; kept through failed reads.
  snapshot: ProgressSnapshot | null;
  /// True while the last read failed, or while the engine reports the machine offline.
  stale: boolean;
  /// A forced read.
  refresh(): Promise<void>;
  setGoal(input: GoalInput): Promise<GoalChangeResult>;
  archiveGoal(): Promise<GoalChangeResult>;
}

export interface ProgressReading {
  status: ProgressStatus;
  snapshot: ProgressSnapshot | null;
  failed: boolean;
}

export type ProgressEvent = { kind: "adopted"; snapshot: ProgressSnapshot } | { kind: "readFailed" };

export const INITIAL_PROGRESS_READING: ProgressReading = { status: "loading", snapshot: null, failed: false };

/// Once ready, the region stays ready: a failure only marks what it shows as stale.
export function nextProgressReading(state: ProgressReading, event: ProgressEvent): ProgressReading {
  switch (event.kind) {
    case "adopted":
      return { status: "ready", snapshot: event.snapshot, failed: false };
    case "readFailed":
      return { ...state, status: state.status === "ready" ? "ready" : "unavailable", failed: true };
  }
}

const REFUSED: GoalChangeResult = { ok: false, refusal: null };

/// The value seen outside the provider: nothing is read and nothing is sent.
export const UNPROVIDED_PROGRESS: ProgressState = {
  capability: "unknown",
  status: "loading",
  snapshot: null,
  stale: false,
  refresh: async () => undefined,
  setGoal: async () => REFUSED,
  archiveGoal: async () => REFUSED,
};
