/// One draft's state in the reports tab, and the patch rule that keeps no-op updates silent.

import type { ReviewToolKey, TextReportKey } from "../../contract";
import type { TextReportRun } from "../desk";
import type { ShownVerdict } from "../verdicts";
import { NO_PLAYBACK, type PlaybackState } from "../readAloud/playback";

/// The one run in flight for a draft.
export type PendingRun =
  | { kind: "submit"; toolKey: ReviewToolKey }
  | { kind: "report"; reportKey: TextReportKey }
  | { kind: "read-aloud" };

export interface ReportsSlot {
  pending: PendingRun | null;
  verdict: ShownVerdict | null;
  report: TextReportRun | null;
  error: string | null;
  reportError: string | null;
  withheld: string | null;
  confirmFor: ReviewToolKey | null;
  aim: string;
  runsToken: number;
  knownVersion: number | null;
  playback: PlaybackState;
}

export const INITIAL_SLOT: ReportsSlot = Object.freeze({
  pending: null,
  verdict: null,
  report: null,
  error: null,
  reportError: null,
  withheld: null,
  confirmFor: null,
  aim: "",
  runsToken: 0,
  knownVersion: null,
  playback: NO_PLAYBACK,
});

/// The slot with the patch merged in, or the very same slot when no field changes (compared by
/// identity, so a caller that rebuilds an equal record still publishes it).
export function patchSlot(slot: ReportsSlot, patch: Partial<ReportsSlot>): ReportsSlot {
  const keys = Object.keys(patch) as (keyof ReportsSlot)[];
  if (keys.every((key) => slot[key] === patch[key])) return slot;
  return { ...slot, ...patch };
}

/// The larger of two version numbers; a null on either side yields the other.
export function laterVersion(a: number | null, b: number | null): number | null {
  if (a === null) return b;
  if (b === null) return a;
  return Math.max(a, b);
}
