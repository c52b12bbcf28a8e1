/// Numbers, units and calendar days as the progress region writes them. Pure: reads no engine,
/// account or clock.

import type { CalendarDate, GoalUnit } from "../contract";

const numberFormat = new Intl.NumberFormat("en-US");
const longWithWeekday = new Intl.DateTimeFormat("en-US", { timeZone: "UTC", weekday: "long", month: "long", day: "numeric" });
const longForm = new Intl.DateTimeFormat("en-US", { timeZone: "UTC", month: "long", day: "numeric" });
const shortForm = new Intl.DateTimeFormat("en-US", { timeZone: "UTC", month: "short", day: "numeric" });
const dayOfMonth = new Intl.DateTimeFormat("en-US", { timeZone: "UTC", day: "numeric" });

const SIX_DAYS_MS = 518_400_000;

const UNIT_WORDS: Record<GoalUnit, { one: string; many: string }> = {
  words: { one: "word", many: "words" },
  lines: { one: "line", many: "lines" },
  stanzas: { one: "stanza", many: "stanzas" },
  drafts: { one: "new piece", many: "new pieces" },
};

/// A number in US English with thousands separators.
export function formatNumber(n: number): string {
  return numberFormat.format(n);
}

/// The plural that names a unit on its own ("new pieces" for drafts).
export function unitPlural(unit: GoalUnit): string {
  return UNIT_WORDS[unit].many;
}

/// A count with its unit word, singular only for exactly one.
export function unitCount(unit: GoalUnit, n: number): string {
  const words = UNIT_WORDS[unit];
  return `${formatNumber(n)} ${n === 1 ? words.one : words.many}`;
}

export function dayCount(n: number): string {
  return `${formatNumber(n)} ${n === 1 ? "day" : "days"}`;
}

/// A calendar day as the instant of its noon in UTC, so that no time zone moves it to a
/// neighbouring day; null for text that does not name a real day. Parsed by hand: the engine's
/// date parsing differs between JavaScript engines.
export function calendarNoon(date: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date);
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const noon = new Date(Date.UTC(year, month - 1, day, 12));
  // Date.UTC rolls 31 April over into 1 May; such text names no day.
  if (noon.getUTCFullYear() !== year || noon.getUTCMonth() !== month - 1 || noon.getUTCDate() !== day) return null;
  return noon;
}

export type DateForm = "longWithWeekday" | "long" | "short";

const FORMS: Record<DateForm, Intl.DateTimeFormat> = { longWithWeekday, long: longForm, short: shortForm };

/// "Monday, March 3", "March 3" or "Mar 3"; a date that cannot be read is written as its text.
export function formatCalendarDate(date: CalendarDate, form: DateForm): string {
  const noon = calendarNoon(date);
  return noon ? FORMS[form].format(noon) : date;
}

/// The week starting on `weekStart`, as "March 3–9" or "March 28–April 3".
export function weekLabel(weekStart: CalendarDate): string {
  const first = calendarNoon(weekStart);
  if (!first) return "last week";
  const last = new Date(first.getTime() + SIX_DAYS_MS);
  if (first.getUTCMonth() === last.getUTCMonth()) return `${longForm.format(first)}–${dayOfMonth.format(last)}`;
  return `${longForm.format(first)}–${longForm.format(last)}`;
}
