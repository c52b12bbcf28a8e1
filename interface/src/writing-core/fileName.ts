/// The library file's name: one file per service origin and account.

import type { LibraryOwner } from "./records";

/// 32-bit FNV-1a over the UTF-16 code units of the text, as 8 lower-case hex digits.
/// Code units rather than UTF-8 bytes, so a character outside the Basic Multilingual Plane
/// mixes in both of its surrogates.
export function fnv1aHex(text: string): string {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash.toString(16).padStart(8, "0");
}

/// The file name for an owner; the host accepts no other shape of name.
export function libraryFileName(owner: LibraryOwner): string {
  if (owner.origin.trim() === "" || owner.userId.trim() === "") {
    throw new Error("Cannot open a local library without an origin and an account id");
  }
  return `lumeno-desk-${fnv1aHex(owner.origin)}-${fnv1aHex(owner.userId)}.json`;
}
