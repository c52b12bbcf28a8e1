/// PKCE (RFC 7636, method S256) for the browser sign-in hand-over.

import { NativeAuthError } from "./nativeAuthError";

export const VERIFIER_PATTERN = /^[A-Za-z0-9_-]{43,128}$/;

export type RandomBytes = (length: number) => Uint8Array;
export type Sha256 = (data: Uint8Array) => Promise<ArrayBuffer>;

/// Base64url without padding.
export function base64Url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/// A fresh verifier of 32 random bytes (43 characters) and its S256 challenge.
export async function makePkcePair(randomBytes: RandomBytes, sha256: Sha256): Promise<{ verifier: string; challenge: string }> {
  const verifier = base64Url(randomBytes(32));
  if (!VERIFIER_PATTERN.test(verifier)) throw new NativeAuthError("unknown");
  const digest = await sha256(new TextEncoder().encode(verifier));
  return { verifier, challenge: base64Url(new Uint8Array(digest)) };
}
