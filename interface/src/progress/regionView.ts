/// What the progress region shows, decided from the provider's state and the engine's online flag.

import type { CapabilityState } from "../session/accountState";
import type { ProgressSnapshot } from "../contract";

export const NEEDS_CONNECTION = "Needs a connection";

export type ProgressRegionView =
  | { kind: "soon" }
  | { kind: "hidden" }
  | { kind: "live"; snapshot: ProgressSnapshot; inertReason: string | null };

/// True while the service has recorded nothing worth showing: no goal, no run, no counted day
/// and empty weeks.
export function nothingRecorded(snapshot: ProgressSnapshot): boolean {
  const { streak } = snapshot;
  return (
    snapshot.goal === null &&
    streak.currentStreak === 0 &&
    streak.longestStreak === 0 &&
    streak.lastCountedDate === null &&
    snapshot.last8Weeks.every((week) => week.words + week.lines + week.stanzas + week.drafts === 0)
  );
}

export interface RegionViewInputs {
  capability: CapabilityState;
  snapshot: ProgressSnapshot | null;
  stale: boolean;
  online: boolean;
}

export function progressRegionView({ capability, snapshot, stale, online }: RegionViewInputs): ProgressRegionView {
  if (capability === "absent") return { kind: "soon" };
  if (snapshot === null || nothingRecorded(snapshot)) return { kind: "hidden" };
  const inert = !online || capability === "unknown" || stale;
  return { kind: "live", snapshot, inertReason: inert ? NEEDS_CONNECTION : null };
}
