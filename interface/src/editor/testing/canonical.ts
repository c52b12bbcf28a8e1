/// Key-order-free JSON text, with empty `content`, `marks` and `attrs` left out: the form in
/// which the library compares a stored body with what the editor would write back.

function canonical(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(canonical);
  if (typeof value !== "object" || value === null) return value;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) {
    const v = (value as Record<string, unknown>)[key];
    if ((key === "content" || key === "marks") && Array.isArray(v) && v.length === 0) continue;
    if (key === "attrs" && typeof v === "object" && v !== null && !Array.isArray(v) && Object.keys(v).length === 0) continue;
    out[key] = canonical(v);
  }
  return out;
}

export function canonicalJson(value: unknown): string {
  return JSON.stringify(canonical(value));
}
