/// Structural equality of two JSON values.

import { isFrozenJson } from "./frozenJson";

/// Structures nested deeper than this compare unequal, so the comparison is bounded whatever
/// it is given.
export const JSON_EQUAL_MAX_DEPTH = 64;

/// The value as JSON text would carry it, or undefined when it has no JSON form.
function jsonForm(value: unknown): { ok: true; value: unknown } | { ok: false } {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    // Cycles, BigInt and runaway nesting have no JSON form; such values never equal anything.
    return { ok: false };
  }
  if (text === undefined) return { ok: false };
  return { ok: true, value: JSON.parse(text) as unknown };
}

function equalAt(a: unknown, b: unknown, depth: number): boolean {
  if (depth > JSON_EQUAL_MAX_DEPTH) return false;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return a === b;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((entry, i) => equalAt(entry, b[i], depth + 1));
  }
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  const keys = Object.keys(ra);
  if (keys.length !== Object.keys(rb).length) return false;
  return keys.every((key) => Object.hasOwn(rb, key) && equalAt(ra[key], rb[key], depth + 1));
}

/// Two values of frozen JSON data need no JSON form to compare: every part is data already, and
/// a part both share (the lines a new version of a draft keeps) is equal without being read.
function frozenEqual(a: unknown, b: unknown, depth: number): boolean {
  if (a === b) return true;
  if (depth > JSON_EQUAL_MAX_DEPTH || a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i += 1) if (!frozenEqual(a[i], b[i], depth + 1)) return false;
    return true;
  }
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  const keys = Object.keys(ra);
  if (keys.length !== Object.keys(rb).length) return false;
  return keys.every((key) => Object.hasOwn(rb, key) && frozenEqual(ra[key], rb[key], depth + 1));
}

/// True when the two values write out as the same JSON, member order aside. Two references to
/// the same frozen JSON data are equal however deep it is.
export function jsonEqual(a: unknown, b: unknown): boolean {
  if (isFrozenJson(a) && isFrozenJson(b)) return frozenEqual(a, b, 0);
  const fa = jsonForm(a);
  const fb = jsonForm(b);
  return fa.ok && fb.ok && equalAt(fa.value, fb.value, 0);
}
