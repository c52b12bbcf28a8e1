/// Reads the `Retry-After` reply header: whole seconds, or an HTTP date read by the contract's
/// hand-written reader (never `Date.parse`, whose leniency differs between engines).

import { parseHttpDate } from "../contract";

/// The wait a `Retry-After` value asks for, in milliseconds: whole seconds, or the time left
/// until a date (never below 0). Null when there is no usable value.
export function parseRetryAfter(value: string | null, nowMs: number): number | null {
  if (value === null) return null;
  const trimmed = value.trim();
  if (trimmed === "") return null;
  if (/^\d+$/.test(trimmed)) return Number(trimmed) * 1000;
  const at = parseHttpDate(trimmed);
  if (at === null) return null;
  return Math.max(0, at - nowMs);
}
