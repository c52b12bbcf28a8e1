/// Goals, streaks and writing progress.

import { z } from "zod";
import { count, text } from "./fields";
import { Timestamp } from "./scalars";

/// A day as `YYYY-MM-DD`, compared as text; only the form is checked, as the service's own
/// reckoning of the writer's day is what counts.
export const CalendarDate = z.string().regex(/^\d{4}-\d{2}-\d{2}$/);
export type CalendarDate = z.infer<typeof CalendarDate>;

export const GoalUnit = z.enum(["words", "lines", "stanzas", "drafts"]);
export type GoalUnit = z.infer<typeof GoalUnit>;
export const GoalCadence = z.enum(["weekly", "deadline"]);
export type GoalCadence = z.infer<typeof GoalCadence>;
export const GoalStatus = z.enum(["active", "completed", "archived"]);
export type GoalStatus = z.infer<typeof GoalStatus>;

export const GOAL_TARGET_MAX = 10_000_000;

const Weekday = z.int().min(0).max(6);
/// A goal needs at least one day to write on.
const DaysOff = z.array(Weekday).max(6);
const Target = z.int().min(1).max(GOAL_TARGET_MAX);

export const Goal = z.object({
  id: z.int().min(1),
  unit: GoalUnit,
  cadence: GoalCadence,
  target: Target,
  startDate: CalendarDate,
  endDate: CalendarDate.nullable(),
  daysOff: DaysOff,
  status: GoalStatus,
});
export type Goal = z.infer<typeof Goal>;

export const DailyTarget = z.object({
  remaining: count(),
  eligibleDays: count(),
  perDay: count(),
  onTrack: z.boolean(),
  pace: z.number().min(0),
});
export type DailyTarget = z.infer<typeof DailyTarget>;

export const Streak = z.object({
  currentStreak: count(),
  longestStreak: count(),
  freezesAvailable: count(),
  freezesUsedTotal: count(),
  lastCountedDate: CalendarDate.nullable(),
  graceUntil: CalendarDate.nullable(),
  status: z.enum(["active", "paused", "restarted", "idle"]),
  freezesSpent: count(),
});
export type Streak = z.infer<typeof Streak>;

export const WeeklyInsight = z.object({
  key: z.enum(["best_weekday", "pace_vs_prior", "best_hour_band", "longest_session", "steady_hand", "deepest_day"]),
  weekStart: CalendarDate,
  headline: text(),
  value: z.number(),
  unit: z.string(),
  detail: text(),
});
export type WeeklyInsight = z.infer<typeof WeeklyInsight>;

export const WritingCounts = z.object({
  words: count(),
  lines: count(),
  stanzas: count(),
  drafts: count(),
  activeMinutes: count(),
});
export type WritingCounts = z.infer<typeof WritingCounts>;

export const WeekCounts = WritingCounts.extend({
  weekStart: CalendarDate,
  daysWritten: z.int().min(0).max(7),
});
export type WeekCounts = z.infer<typeof WeekCounts>;

export const ProgressSnapshot = z.object({
  today: CalendarDate,
  timeZone: z.string().nullable(),
  goal: Goal.nullable(),
  goalProgress: count(),
  dailyTarget: DailyTarget.nullable(),
  streak: Streak,
  insight: WeeklyInsight.nullable(),
  last8Weeks: z.array(WeekCounts).max(8),
  todayCounts: WritingCounts,
  serverTime: Timestamp,
});
export type ProgressSnapshot = z.infer<typeof ProgressSnapshot>;

export const GoalInput = z.strictObject({
  unit: GoalUnit,
  cadence: GoalCadence,
  target: Target,
  endDate: CalendarDate.nullable().optional(),
  daysOff: DaysOff.optional(),
});
export type GoalInput = z.infer<typeof GoalInput>;

/// The `reason` words of a refused goal.
export const GoalRefusalField = z.enum([
  "unit",
  "cadence",
  "target",
  "days_off",
  "all_days_off",
  "project_goal",
  "end_date_missing",
  "end_date_past",
]);
export type GoalRefusalField = z.infer<typeof GoalRefusalField>;

export const SetGoalReply = z.object({
  goal: Goal,
  snapshot: ProgressSnapshot,
});
export type SetGoalReply = z.infer<typeof SetGoalReply>;

export const ArchiveGoalReply = z.object({
  archived: z.literal(true),
  snapshot: ProgressSnapshot,
});
export type ArchiveGoalReply = z.infer<typeof ArchiveGoalReply>;

export const TimeZoneRequest = z.strictObject({
  timeZone: z.string().min(1).max(64),
});
export type TimeZoneRequest = z.infer<typeof TimeZoneRequest>;

export const TimeZoneReply = z.object({
  timeZone: z.string(),
});
export type TimeZoneReply = z.infer<typeof TimeZoneReply>;
