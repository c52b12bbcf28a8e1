/// The last word of a line of verse, where a rhyme sits. Pure: reads no editor or engine state.

const LETTER_OR_DIGIT = /^[\p{L}\p{N}]$/u;
const WORD_PART = /^[\p{L}\p{M}\p{N}'’-]$/u;

/// Offsets (UTF-16 code units) of the last word of `text`, or null when it has none. Trailing
/// punctuation is left out; inner hyphens and apostrophes, and a leading apostrophe, belong to
/// the word. Each code unit is tested on its own, as the tint offsets are code units.
export function lastWordRange(text: string): { start: number; end: number } | null {
  let end = text.length;
  while (end > 0 && !LETTER_OR_DIGIT.test(text.charAt(end - 1))) end--;
  if (end === 0) return null;
  let start = end;
  while (start > 0 && WORD_PART.test(text.charAt(start - 1))) start--;
  return start < end ? { start, end } : null;
}
