/// The goal card's arithmetic and its pace sentence. Pure: every input comes from one snapshot.

import type { GoalUnit, ProgressSnapshot, WritingCounts } from "../contract";
import { formatCalendarDate, formatNumber, unitCount } from "./progressWords";

export type PaceState = "done" | "windowClosed" | "onPace" | "catchUp";

/// Where the writer stands against the goal; null when there is no goal or no daily target.
export function paceState(snapshot: ProgressSnapshot): PaceState | null {
  const target = snapshot.dailyTarget;
  if (snapshot.goal === null || target === null) return null;
  if (target.remaining <= 0) return "done";
  if (target.eligibleDays <= 0) return "windowClosed";
  return target.onTrack ? "onPace" : "catchUp";
}

/// The share of the target reached, as a whole percentage from 0 to 100.
export function goalPercent(progress: number, target: number): number {
  if (!Number.isFinite(target) || target <= 0) return 0;
  return Math.min(100, Math.max(0, Math.round((progress / target) * 100)));
}

/// Today's count in a goal's unit.
export function countIn(counts: Pick<WritingCounts, GoalUnit>, unit: GoalUnit): number {
  return counts[unit];
}

/// The "Today" figure of the goal card.
export function todayShare(pace: PaceState, unit: GoalUnit, perDay: number): string {
  if (pace === "done") return "Nothing owed";
  if (pace === "windowClosed") return "—";
  return unitCount(unit, perDay);
}

function writingDays(eligibleDays: number): string {
  if (eligibleDays <= 0) return "no writing days";
  if (eligibleDays === 1) return "the last writing day";
  return `${formatNumber(eligibleDays)} writing days`;
}

/// The plain sentence under the goal card's figures; null without a pace.
export function paceSentence(snapshot: ProgressSnapshot): string | null {
  const pace = paceState(snapshot);
  const { goal, dailyTarget } = snapshot;
  if (pace === null || goal === null || dailyTarget === null) return null;
  switch (pace) {
    case "done": {
      const met = "The target is met. Anything else you write today is yours.";
      if (goal.cadence === "weekly") return `${met} The count starts fresh on Monday.`;
      if (goal.endDate !== null) return `${met} The goal runs to ${formatCalendarDate(goal.endDate, "long")}.`;
      return met;
    }
    case "windowClosed": {
      const passed = goal.cadence === "deadline" && goal.endDate !== null && goal.endDate < snapshot.today;
      const opening = passed && goal.endDate !== null
        ? `That deadline passed on ${formatCalendarDate(goal.endDate, "long")}.`
        : "There are no writing days left in this schedule.";
      return `${opening} You banked ${unitCount(goal.unit, snapshot.goalProgress)} of ${formatNumber(goal.target)} — nothing is owed today. Set a new goal below whenever you are ready.`;
    }
    case "onPace": {
      const left = Math.max(0, dailyTarget.perDay - countIn(snapshot.todayCounts, goal.unit));
      const today = left > 0 ? `${unitCount(goal.unit, left)} left today` : "Today is already covered";
      return `On pace. ${today} — the rest is spread evenly across ${writingDays(dailyTarget.eligibleDays)}.`;
    }
    case "catchUp":
      return `Catch-up is spread across ${writingDays(dailyTarget.eligibleDays)}, not stacked onto tomorrow. Today's share is ${unitCount(goal.unit, dailyTarget.perDay)}.`;
  }
}
