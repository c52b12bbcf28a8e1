/// JSON data frozen through, and known to be. `Object.isFrozen` says nothing of what an object
/// holds; a value `freezeJson` froze and found to be JSON data all the way down is remembered, so
/// a holder can keep it as it is instead of copying it, and a comparison can take two references
/// to it as equal without reading it.

/// Objects frozen through whose every part is JSON data.
const frozenJson = new WeakSet<object>();

function isPlainContainer(value: object): boolean {
  const prototype: unknown = Object.getPrototypeOf(value);
  return Array.isArray(value) ? prototype === Array.prototype : prototype === Object.prototype || prototype === null;
}

/// Freezes `value` through and tells whether it is JSON data: plain objects and arrays of
/// strings, finite numbers, booleans and null. A part already known is not walked again.
function freezeThrough(value: unknown): boolean {
  if (value === null || typeof value === "string" || typeof value === "boolean") return true;
  if (typeof value === "number") return Number.isFinite(value);
  if (typeof value !== "object") return false;
  if (frozenJson.has(value)) return true;
  let json = isPlainContainer(value);
  if (Array.isArray(value)) {
    for (let i = 0; i < value.length; i += 1) json = freezeThrough(value[i]) && json;
  } else {
    const fields = value as Record<string, unknown>;
    for (const key in fields) json = freezeThrough(fields[key]) && json;
  }
  Object.freeze(value);
  if (json) frozenJson.add(value);
  return json;
}

/// Freezes `value` and everything in it; gives it back.
export function freezeJson<T>(value: T): T {
  freezeThrough(value);
  return value;
}

/// True for an object `freezeJson` froze that is JSON data all the way down: nobody can change
/// it, and it writes out as the same JSON text every time.
export function isFrozenJson(value: unknown): boolean {
  return typeof value === "object" && value !== null && frozenJson.has(value);
}

/// A frozen copy of `value` that shares every part already frozen JSON data, so a long draft
/// whose lines the editor froze is copied line by line, not character by character. Parts that
/// are not plain data are cloned whole.
export function frozenJsonCopy<T>(value: T): T {
  return freezeJson(copyUnknown(value));
}

function copyUnknown<T>(value: T): T {
  if (typeof value !== "object" || value === null || frozenJson.has(value)) return value;
  if (!isPlainContainer(value)) return structuredClone(value);
  if (Array.isArray(value)) return value.map(copyUnknown) as T;
  const copy: Record<string, unknown> = {};
  const fields = value as Record<string, unknown>;
  for (const key in fields) copy[key] = copyUnknown(fields[key]);
  return copy as T;
}
