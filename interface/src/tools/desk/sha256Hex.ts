/// SHA-256 of a text's UTF-8 bytes as 64 lower-case hex digits, through the web view's digest
/// service; null when the web view offers none or the digest fails.

export type Digest = (bytes: Uint8Array<ArrayBuffer>) => Promise<ArrayBuffer>;

function platformDigest(): Digest | null {
  const subtle = typeof globalThis.crypto !== "undefined" ? globalThis.crypto.subtle : undefined;
  if (!subtle || typeof subtle.digest !== "function") return null;
  return (bytes) => subtle.digest("SHA-256", bytes);
}

export async function sha256Hex(text: string, digest: Digest | null = platformDigest()): Promise<string | null> {
  if (digest === null) return null;
  try {
    const hash = new Uint8Array(await digest(new TextEncoder().encode(text)));
    return Array.from(hash, (byte) => byte.toString(16).padStart(2, "0")).join("");
  } catch {
    // A failed digest only means the passage is never marked as a replay.
    return null;
  }
}
