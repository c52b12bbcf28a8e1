/// PKCE (RFC 7636) with method S256: the challenge is the unpadded base64url SHA-256 of the
/// verifier's characters.

import { createHash, timingSafeEqual } from "node:crypto";

export function challengeOf(verifier: string): string {
  return createHash("sha256").update(verifier, "ascii").digest("base64url");
}

export function verifierMatches(verifier: string, challenge: string): boolean {
  const got = Buffer.from(challengeOf(verifier));
  const want = Buffer.from(challenge);
  return got.length === want.length && timingSafeEqual(got, want);
}
