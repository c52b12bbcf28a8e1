/// The categories of the two checks, their labels, and the index line that counts them. Pure.

import type { PoemCheck, StoryCheck } from "../../contract";

export interface PoemCheckCategory {
  key: "grammarIssues" | "spellingIssues" | "rhymeNotes" | "meterNotes" | "weakLines" | "strengths";
  label: string;
  /// Shown in the index line when the category is empty; without one an empty category is counted.
  empty: string | null;
}

export const POEM_CHECK_CATEGORIES: readonly PoemCheckCategory[] = Object.freeze([
  { key: "grammarIssues", label: "Grammar issues", empty: "No grammar issues flagged." },
  { key: "spellingIssues", label: "Spelling", empty: "No spelling issues flagged." },
  { key: "rhymeNotes", label: "Rhyme notes", empty: "No rhyme pattern detected — likely free verse." },
  { key: "meterNotes", label: "Meter notes", empty: "No regular meter pattern detected — or no meter issues to flag." },
  { key: "weakLines", label: "Weak lines", empty: "No weak lines flagged." },
  { key: "strengths", label: "What's working", empty: null },
]);

export interface CheckIndex {
  /// "<label> <count>" for each counted category.
  counts: string[];
  /// "<label> · <sentence>" for each empty category that has a sentence.
  empties: string[];
}

export function poemCheckIndex(check: PoemCheck): CheckIndex {
  const counts: string[] = [];
  const empties: string[] = [];
  for (const { key, label, empty } of POEM_CHECK_CATEGORIES) {
    const count = check[key].length;
    if (count > 0 || empty === null) counts.push(`${label} ${count}`);
    else empties.push(`${label} · ${empty}`);
  }
  return { counts, empties };
}

export const RHYME_STATUS_WORDS = Object.freeze({ strong: "Strong", slant: "Slant", forced: "Forced", missing: "Missing" });

export interface StoryCheckCategory {
  key: "grammar" | "weakSentences" | "showVsTell" | "pacing" | "pov" | "dialogue" | "strengths";
  label: string;
}

export const STORY_CHECK_CATEGORIES: readonly StoryCheckCategory[] = Object.freeze([
  { key: "grammar", label: "Grammar & spelling" },
  { key: "weakSentences", label: "Weak sentences" },
  { key: "showVsTell", label: "Show-don't-tell" },
  { key: "pacing", label: "Pacing & flow" },
  { key: "pov", label: "POV & tense" },
  { key: "dialogue", label: "Dialogue" },
  { key: "strengths", label: "What's working" },
]);

/// Every category with its count, zeros included, joined by " · ".
export function storyCheckIndex(check: StoryCheck): string {
  return STORY_CHECK_CATEGORIES.map(({ key, label }) => `${label} ${check[key].length}`).join(" · ");
}
