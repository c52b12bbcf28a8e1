/// Lengths, limits, titles, previews and word counts of plain text. Every length counts UTF-16
/// code units, as the service does.

import { BODY_LIMITS, type DocumentKind } from "./scalars";

/// Whether a capability is granted, refused, or not known yet (offline, account not loaded).
type CapabilityStatus = "available" | "absent" | "unknown";

export const TITLE_MAX_LENGTH = 200;
export const DEFAULT_TITLE = "Untitled draft";
/// The limit of every kind while the account lacks the `books` capability.
export const FALLBACK_BODY_LIMIT = 20_000;
export const PREVIEW_WIDTH = 90;
const ELLIPSIS = "…";

/// The first `max` code units of `text`, one fewer when the cut would split a surrogate pair:
/// half a pair is not a character and would show as a replacement mark.
export function cutUtf16(text: string, max: number): string {
  if (text.length <= max) return text;
  if (max <= 0) return "";
  const last = text.charCodeAt(max - 1);
  const next = text.charCodeAt(max);
  const splitsPair = last >= 0xd800 && last <= 0xdbff && next >= 0xdc00 && next <= 0xdfff;
  return text.slice(0, splitsPair ? max - 1 : max);
}

/// The character limit of a draft's text.
export function bodyLimitFor(kind: DocumentKind, books: CapabilityStatus = "available"): number {
  return books === "absent" ? FALLBACK_BODY_LIMIT : BODY_LIMITS[kind];
}

/// Scene breaks belong to stories, and only while the service may grant books.
export function sceneBreaksAllowed(kind: DocumentKind, books: CapabilityStatus = "available"): boolean {
  return kind === "story" && books !== "absent";
}

/// A title cut to 200 units, untrimmed (for a title field while the writer types).
export function truncateTitle(title: string): string {
  return cutUtf16(title, TITLE_MAX_LENGTH);
}

/// The trimmed title, or "Untitled draft" when nothing is left.
export function normaliseTitle(title: string | null | undefined): string {
  const trimmed = (title ?? "").trim();
  return trimmed === "" ? DEFAULT_TITLE : trimmed;
}

/// The title as the library stores it: normalised, cut to the bound, normalised again (the cut
/// may leave trailing white space).
export function storedTitle(title: string | null | undefined): string {
  return normaliseTitle(truncateTitle(normaliseTitle(title)));
}

/// True when the text has reached the limit.
export function isAtLimit(text: string, limit: number): boolean {
  return text.length >= limit;
}

/// The first non-blank line, trimmed, at most `width` units; a longer line ends in "…".
export function firstLinePreview(text: string, width: number = PREVIEW_WIDTH): string {
  const line = text
    .split("\n")
    .map((l) => l.trim())
    .find((l) => l !== "");
  if (line === undefined) return "";
  if (line.length <= width) return line;
  return cutUtf16(line, width - 1) + ELLIPSIS;
}

/// Words are the pieces between runs of white space.
export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}
