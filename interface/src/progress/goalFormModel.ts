/// The goal form's values and the checks made before anything is sent. Pure.

import { GOAL_TARGET_MAX, type CalendarDate, type Goal, type GoalCadence, type GoalInput, type GoalRefusalField, type GoalUnit } from "../contract";

export interface GoalFormValues {
  unit: GoalUnit;
  cadence: GoalCadence;
  /// As typed, so that the writer's text survives a refusal.
  target: string;
  /// Empty while no date is chosen.
  endDate: string;
  /// Weekdays, 0 = Sunday … 6 = Saturday, ascending.
  daysOff: number[];
}

export function initialGoalFormValues(goal: Goal | null): GoalFormValues {
  if (goal === null) return { unit: "words", cadence: "deadline", target: "500", endDate: "", daysOff: [] };
  return {
    unit: goal.unit,
    cadence: goal.cadence,
    target: String(goal.target),
    endDate: goal.endDate ?? "",
    daysOff: [...goal.daysOff].sort((a, b) => a - b),
  };
}

export type DayToggle = { daysOff: number[] } | { refusal: GoalRefusalField };

/// Removing a day always works; a seventh day off would leave no day to write on.
export function toggleDayOff(daysOff: readonly number[], day: number): DayToggle {
  if (daysOff.includes(day)) return { daysOff: daysOff.filter((d) => d !== day) };
  if (daysOff.length >= 6) return { refusal: "all_days_off" };
  return { daysOff: [...daysOff, day].sort((a, b) => a - b) };
}

export type GoalFormCheck = { input: GoalInput } | { refusal: GoalRefusalField };

/// Checks the values in the writer's reading order and builds what is sent. A weekly goal sends
/// no end date, even one typed before the shape was switched.
export function checkGoalForm(values: GoalFormValues, today: CalendarDate): GoalFormCheck {
  const text = values.target.trim();
  const target = /^\d+$/.test(text) ? Number(text) : Number.NaN;
  if (!(target >= 1 && target <= GOAL_TARGET_MAX)) return { refusal: "target" };
  const base = { unit: values.unit, cadence: values.cadence, target, daysOff: [...values.daysOff] };
  if (values.cadence === "weekly") return { input: base };
  if (values.endDate === "") return { refusal: "end_date_missing" };
  if (values.endDate < today) return { refusal: "end_date_past" };
  return { input: { ...base, endDate: values.endDate } };
}
