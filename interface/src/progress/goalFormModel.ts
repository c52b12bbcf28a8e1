/// The goal form's values and the checks made before anything is sent. Pure.

import { GOAL_TARGET_MAX, type CalendarDate, type Goal, type GoalCadence, type GoalInput, type GoalRefusalField, type GoalUnit } from "../contract";

export interface GoalFormValues {
  unit: GoalUnit;
  cadence: GoalCadence;
  /// As typed, so that the writer's text survives a refusal.
  target: string;
  /// As typed (a year, month and day; see `readTypedDate`); empty while no date is given.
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

/// A date typed in a form the form cannot read; the service has no word for it.
export const END_DATE_UNREADABLE = "end_date_unreadable";
export type GoalFormRefusal = GoalRefusalField | typeof END_DATE_UNREADABLE;

export type GoalFormCheck = { input: GoalInput } | { refusal: GoalFormRefusal };

/// A typed date as a `CalendarDate`: year, month and day in that order, apart by "-", "/", "."
/// or a space, or eight digits together; null when it is no day of the calendar.
export function readTypedDate(text: string): CalendarDate | null {
  const parts = /^(\d{4})[-/. ](\d{1,2})[-/. ](\d{1,2})$/.exec(text.trim()) ?? /^(\d{4})(\d{2})(\d{2})$/.exec(text.trim());
  if (parts === null) return null;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  const at = new Date(Date.UTC(year, month - 1, day));
  if (at.getUTCFullYear() !== year || at.getUTCMonth() !== month - 1 || at.getUTCDate() !== day) return null;
  return `${parts[1]}-${String(month).padStart(2, "0")}-${String(day).padStart(2, "0")}`;
}

/// Checks the values in the writer's reading order and builds what is sent. A weekly goal sends
/// no end date, even one typed before the shape was switched.
export function checkGoalForm(values: GoalFormValues, today: CalendarDate): GoalFormCheck {
  const text = values.target.trim();
  const target = /^\d+$/.test(text) ? Number(text) : Number.NaN;
  if (!(target >= 1 && target <= GOAL_TARGET_MAX)) return { refusal: "target" };
  const base = { unit: values.unit, cadence: values.cadence, target, daysOff: [...values.daysOff] };
  if (values.cadence === "weekly") return { input: base };
  if (values.endDate.trim() === "") return { refusal: "end_date_missing" };
  const endDate = readTypedDate(values.endDate);
  if (endDate === null) return { refusal: END_DATE_UNREADABLE };
  if (endDate < today) return { refusal: "end_date_past" };
  return { input: { ...base, endDate } };
}
