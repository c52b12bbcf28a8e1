/// The web view's cryptography, when it offers what the hand-over needs.

import type { RandomBytes, Sha256 } from "./pkce";

export interface HandOverCrypto {
  randomBytes: RandomBytes;
  sha256: Sha256;
}

export function webCrypto(): HandOverCrypto | null {
  const api = typeof globalThis.crypto !== "undefined" ? globalThis.crypto : undefined;
  if (!api || typeof api.getRandomValues !== "function" || !api.subtle || typeof api.subtle.digest !== "function") {
    return null;
  }
  return {
    randomBytes: (length) => api.getRandomValues(new Uint8Array(length)),
    sha256: (data) => api.subtle.digest("SHA-256", data as Uint8Array<ArrayBuffer>),
  };
}
