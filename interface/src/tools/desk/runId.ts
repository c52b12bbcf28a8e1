/// A fresh random UUID (version 4) for each tool run.

type Randomness = Pick<Crypto, "getRandomValues"> & Partial<Pick<Crypto, "randomUUID">>;

/// The web view's own UUIDs where it offers them; otherwise one made from its random bytes, so a
/// page the web view does not count as a secure context can still run tools.
export function newRunId(random: Randomness = globalThis.crypto): string {
  if (typeof random.randomUUID === "function") return random.randomUUID();
  const bytes = random.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}
