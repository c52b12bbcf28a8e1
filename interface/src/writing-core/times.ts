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
