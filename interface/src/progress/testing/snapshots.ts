/// Small progress snapshots for tests: a quiet desk, changed only where a case needs it.

import type { DailyTarget, Goal, ProgressSnapshot, Streak, WeekCounts, WritingCounts } from "../../contract";

export const TODAY = "2026-03-04";

export const NO_COUNTS: WritingCounts = { words: 0, lines: 0, stanzas: 0, drafts: 0, activeMinutes: 0 };

export function goal(patch: Partial<Goal> = {}): Goal {
  return { id: 1, unit: "words", cadence: "deadline", target: 1_000, startDate: "2026-03-01", endDate: "2026-03-31", daysOff: [], status: "active", ...patch };
}

export function dailyTarget(patch: Partial<DailyTarget> = {}): DailyTarget {
  return { remaining: 600, eligibleDays: 3, perDay: 200, onTrack: true, pace: 1, ...patch };
}

export function streak(patch: Partial<Streak> = {}): Streak {
  return {
    currentStreak: 0,
    longestStreak: 0,
    freezesAvailable: 0,
    freezesUsedTotal: 0,
    lastCountedDate: null,
    graceUntil: null,
    status: "idle",
    freezesSpent: 0,
    ...patch,
  };
}

export function week(weekStart: string, counts: Partial<WritingCounts> = {}): WeekCounts {
  return { ...NO_COUNTS, ...counts, weekStart, daysWritten: 0 };
}

export function snapshot(patch: Partial<ProgressSnapshot> = {}): ProgressSnapshot {
  return {
    today: TODAY,
    timeZone: "UTC",
    goal: null,
    goalProgress: 0,
    dailyTarget: null,
    streak: streak(),
    insight: null,
    last8Weeks: [],
    todayCounts: NO_COUNTS,
    serverTime: "2026-03-04T10:00:00Z",
    ...patch,
  };
}

/// A desk with a goal under way, a running streak and two weeks of words.
export function busySnapshot(patch: Partial<ProgressSnapshot> = {}): ProgressSnapshot {
  return snapshot({
    goal: goal(),
    goalProgress: 400,
    dailyTarget: dailyTarget(),
    streak: streak({ status: "active", currentStreak: 3, longestStreak: 9, lastCountedDate: "2026-03-03" }),
    last8Weeks: [week("2026-02-23", { words: 900 }), week("2026-03-02", { words: 300 })],
    todayCounts: { ...NO_COUNTS, words: 50 },
    ...patch,
  });
}
