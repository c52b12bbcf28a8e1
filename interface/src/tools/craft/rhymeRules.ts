/// The rhyme finder's decisions: which words may be looked up, what a failure says, and how much
/// of each group shows. Pure.

import { ScansionWord, type RhymeSet } from "../../contract";
import { DeskApiError } from "../../session";

export const RHYME_WORD_MAX = 50;
/// Chips shown per group before "Show all N".
export const RHYME_CHIPS_SHOWN = 12;
/// How long a copied chip reads "copied".
export const RHYME_COPIED_MS = 1_200;

export const ONE_WORD_SENTENCE = "Enter one word — letters, apostrophes and hyphens only.";
export const RATE_LIMITED_SENTENCE = "Too many lookups — give it a minute.";
export const LOOKUP_FAILED_SENTENCE = "Needs a connection";

/// The trimmed word when it may be looked up, else null.
export function rhymeWord(typed: string): string | null {
  const parsed = ScansionWord.safeParse(typed.trim());
  return parsed.success ? parsed.data : null;
}

/// The sentence a failed lookup shows.
export function rhymeFailureSentence(error: unknown): string {
  if (error instanceof DeskApiError) {
    if (error.code === "rate_limited") return RATE_LIMITED_SENTENCE;
    if (error.code === "invalid_request") return ONE_WORD_SENTENCE;
  }
  return LOOKUP_FAILED_SENTENCE;
}

export type RhymeGroup = { key: "perfect" | "slant"; label: string; words: string[] };

/// The groups of a result that have words, in the order shown.
export function rhymeGroups(set: RhymeSet): RhymeGroup[] {
  const groups: RhymeGroup[] = [
    { key: "perfect", label: "Perfect", words: set.perfect },
    { key: "slant", label: "Slant", words: set.slant },
  ];
  return groups.filter((group) => group.words.length > 0);
}
