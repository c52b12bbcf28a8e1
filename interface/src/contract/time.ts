/// Hand-written readers of the service's times.
///
/// `Date.parse` is lenient in ways that differ between JavaScript engines (the one the tests run
/// on and the web view's), so every service time is read here, digit by digit, against the real
/// calendar. Both readers return epoch milliseconds, or null for text that is not exactly the form.

const TIMESTAMP =
  /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:(Z)|([+-])(\d{2}):(\d{2}))$/;

const MS_PER_MINUTE = 60_000;
const MS_PER_DAY = 86_400_000;

function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28;
  return [4, 6, 9, 11].includes(month) ? 30 : 31;
}

/// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12).
function daysFromCivil(year: number, month: number, day: number): number {
  const y = month <= 2 ? year - 1 : year;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const mp = (month + 9) % 12;
  const doy = Math.floor((153 * mp + 2) / 5) + day - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146_097 + doe - 719_468;
}

function validDate(year: number, month: number, day: number): boolean {
  return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

function validTime(hour: number, minute: number, second: number): boolean {
  return hour <= 23 && minute <= 59 && second <= 59;
}

function epochMs(
  year: number,
  month: number,
  day: number,
  hour: number,
  minute: number,
  second: number,
  millis: number,
): number {
  return daysFromCivil(year, month, day) * MS_PER_DAY + ((hour * 60 + minute) * 60 + second) * 1000 + millis;
}

/// Reads a service `Timestamp` (`YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)`) as epoch milliseconds.
/// Seconds and zone are mandatory; the fraction is truncated to whole milliseconds.
export function parseTimestamp(text: string): number | null {
  const m = TIMESTAMP.exec(text);
  if (m === null) return null;
  const [year, month, day, hour, minute, second] = m.slice(1, 7).map(Number) as [
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  if (!validDate(year, month, day) || !validTime(hour, minute, second)) return null;
  const millis = m[7] === undefined ? 0 : Number(m[7].slice(0, 3).padEnd(3, "0"));
  let offsetMinutes = 0;
  if (m[8] === undefined) {
    const offsetHours = Number(m[10]);
    const offsetMins = Number(m[11]);
    if (offsetHours > 23 || offsetMins > 59) return null;
    offsetMinutes = (m[9] === "-" ? -1 : 1) * (offsetHours * 60 + offsetMins);
  }
  return epochMs(year, month, day, hour, minute, second, millis) - offsetMinutes * MS_PER_MINUTE;
}

/// True when `text` is a valid service `Timestamp`.
export function isTimestamp(text: string): boolean {
  return parseTimestamp(text) !== null;
}

const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"] as const;

const IMF_FIXDATE = /^([A-Z][a-z]{2}), (\d{2}) ([A-Z][a-z]{2}) (\d{4}) (\d{2}):(\d{2}):(\d{2}) GMT$/;

/// Reads an HTTP date (the IMF-fixdate form, e.g. "Sun, 06 Nov 1994 08:49:37 GMT", as a
/// `Retry-After` header carries it) as epoch milliseconds. The weekday must match the date,
/// so a garbled header is refused rather than misread.
export function parseHttpDate(text: string): number | null {
  const m = IMF_FIXDATE.exec(text);
  if (m === null) return null;
  const weekday = WEEKDAYS.indexOf(m[1] as (typeof WEEKDAYS)[number]);
  const month = MONTHS.indexOf(m[3] as (typeof MONTHS)[number]) + 1;
  const [day, year, hour, minute, second] = [m[2], m[4], m[5], m[6], m[7]].map(Number) as [
    number,
    number,
    number,
    number,
    number,
  ];
  if (weekday < 0 || month < 1) return null;
  if (!validDate(year, month, day) || !validTime(hour, minute, second)) return null;
  const days = daysFromCivil(year, month, day);
  // 1970-01-01 was a Thursday (index 4).
  if ((((days + 4) % 7) + 7) % 7 !== weekday) return null;
  return epochMs(year, month, day, hour, minute, second, 0);
}
