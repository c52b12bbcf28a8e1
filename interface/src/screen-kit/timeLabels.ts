/// How times read on the screens. Every function takes a service `Timestamp`; text that does not
/// parse reads as the empty text. Month names, hour form and separators follow the writer's locale,
/// which the `TimeFormat` option pins down for tests.

import { parseTimestamp } from "../contract";
import { countText } from "./counts";

/// The locale and time zone to format in; both default to the writer's own.
export interface TimeFormat {
  readonly locale?: string;
  readonly timeZone?: string;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

// Building a formatter costs far more than using one, and long lists format many times.
function formatter(format: TimeFormat, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const key = JSON.stringify([format.locale ?? null, format.timeZone ?? null, options]);
  let found = formatters.get(key);
  if (found === undefined) {
    found = new Intl.DateTimeFormat(format.locale, { ...options, timeZone: format.timeZone });
    formatters.set(key, found);
  }
  return found;
}

const TIME: Intl.DateTimeFormatOptions = { hour: "numeric", minute: "2-digit" };
const MONTH_DAY_TIME: Intl.DateTimeFormatOptions = { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" };
const DAY_MONTH_YEAR: Intl.DateTimeFormatOptions = { day: "numeric", month: "short", year: "numeric" };
const CALENDAR_DAY: Intl.DateTimeFormatOptions = { year: "numeric", month: "2-digit", day: "2-digit" };

/// The time alone when it falls on today's calendar date, else short month, day and time.
export function editTimeLabel(time: string, now: number = Date.now(), format: TimeFormat = {}): string {
  const at = parseTimestamp(time);
  if (at === null) return "";
  const day = formatter(format, CALENDAR_DAY);
  const today = day.format(now) === day.format(at);
  return formatter(format, today ? TIME : MONTH_DAY_TIME).format(at);
}

/// Day, short month, hour and two-digit minute.
export function dayMonthTime(time: string, format: TimeFormat = {}): string {
  const at = parseTimestamp(time);
  return at === null ? "" : formatter(format, MONTH_DAY_TIME).format(at);
}

/// Day, short month and year.
export function dayMonthYear(time: string, format: TimeFormat = {}): string {
  const at = parseTimestamp(time);
  return at === null ? "" : formatter(format, DAY_MONTH_YEAR).format(at);
}

const SECOND_MS = 1_000;

/// "just now" under a minute (a time in the future included), then minutes, hours and days ago.
export function relativeTime(time: string, now: number = Date.now()): string {
  const at = parseTimestamp(time);
  if (at === null) return "";
  const seconds = Math.floor((now - at) / SECOND_MS);
  if (seconds < 60) return "just now";
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes} min ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return hours === 1 ? "1 hour ago" : `${hours} hours ago`;
  const days = Math.floor(hours / 24);
  return days === 1 ? "1 day ago" : `${countText(days)} days ago`;
}
