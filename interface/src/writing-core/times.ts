/// Time helpers of the engine. Service times are compared through the contract's hand-written
/// reader, never the platform's lenient date parser.

import { parseTimestamp } from "../contract";

/// Epoch milliseconds of a stored or service time, or null when it does not parse.
export function timeOf(value: unknown): number | null {
  return typeof value === "string" ? parseTimestamp(value) : null;
}

/// True when both times parse and the first is strictly later.
export function isNewer(a: unknown, b: unknown): boolean {
  const ta = timeOf(a);
  const tb = timeOf(b);
  return ta !== null && tb !== null && ta > tb;
}

/// Digits after the seconds in a time's spelling: a service may write one time to the second in
/// one answer and to the millisecond in another.
function fractionDigits(text: string): number {
  const match = /T\d{2}:\d{2}:\d{2}\.(\d+)/.exec(text);
  return match === null ? 0 : Math.min(3, match[1]!.length);
}

/// True when two service times name the same instant as far as the coarser of the two spellings
/// tells: "09:00:00Z" and "09:00:00.437Z" are one creation time written to the second and to the
/// millisecond. Times that do not parse are the same only when spelled the same.
export function sameInstant(a: string | null | undefined, b: string | null | undefined): boolean {
  if (a === b) return true;
  const ta = timeOf(a);
  const tb = timeOf(b);
  if (ta === null || tb === null) return false;
  const unit = 10 ** (3 - Math.min(fractionDigits(a!), fractionDigits(b!)));
  return Math.floor(ta / unit) === Math.floor(tb / unit);
}
