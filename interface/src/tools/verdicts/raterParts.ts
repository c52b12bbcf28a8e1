/// Which parts a rating shows, in order, with the running numbers of the numbered ones. Pure.

import { isNotAPoemVerdict, splitFixFirst, type PoemRating, type StoryRating } from "../../contract";
import { counted, numberedLabel } from "./verdictWords";

export type RaterPartKey =
  | "lead"
  | "fix-first"
  | "question"
  | "sub-scores"
  | "aim"
  | "all-notes"
  | "working"
  | "suggestions"
  | "basics"
  | "premise"
  | "closing";

export interface RaterPart {
  key: RaterPartKey;
  /// The label as shown, numbered where the part is.
  label: string;
}

interface Draft {
  key: RaterPartKey;
  label: string;
  numbered: boolean;
}

function numbered(parts: Draft[]): RaterPart[] {
  let n = 0;
  return parts.map(({ key, label, numbered: isNumbered }) => ({
    key,
    label: isNumbered ? numberedLabel(++n, label) : label,
  }));
}

/// "3 working", or "3 working · 2 more suggestions" when suggestions remain (or always, for
/// stories, whose group lists its further suggestions even when there are none).
export function allNotesOutcome(working: number, remaining: number, alwaysCountSuggestions: boolean): string {
  if (remaining === 0 && !alwaysCountSuggestions) return `${working} working`;
  return `${working} working · ${counted(remaining, "more suggestion", "more suggestions")}`;
}

export const PREMISE_WORDS = Object.freeze({ yes: "Yes", partly: "In part", no: "No" });

export function poemRatingParts(verdict: PoemRating): RaterPart[] {
  const { fixFirst } = splitFixFirst(verdict);
  const parts: Draft[] = [{ key: "lead", label: "Overall score", numbered: false }];
  if (fixFirst.length > 0) parts.push({ key: "fix-first", label: "Fix first", numbered: true });
  parts.push({ key: "sub-scores", label: "Sub-scores", numbered: true });
  if (fixFirst.length > 0) {
    parts.push({ key: "all-notes", label: "All notes", numbered: true });
  } else {
    parts.push({ key: "working", label: "What's working", numbered: true });
    parts.push({ key: "suggestions", label: "Suggestions", numbered: true });
  }
  if (verdict.basics.length > 0) parts.push({ key: "basics", label: "Basics first", numbered: true });
  if (verdict.premise && verdict.premise.advances !== "none") parts.push({ key: "premise", label: "Its premise", numbered: true });
  parts.push({ key: "closing", label: "Closing", numbered: false });
  return numbered(parts);
}

/// Whether a story rating read as a chapter says it singles out nothing to fix first.
export function storyNoFixFirstLine(verdict: StoryRating): boolean {
  return splitFixFirst(verdict).fixFirst.length === 0 && verdict.readAsChapter === true && !isNotAPoemVerdict(verdict);
}

export function storyQuestion(verdict: StoryRating): string | null {
  return verdict.readAsChapter === true && verdict.acrossChapters !== undefined ? verdict.acrossChapters : null;
}

export function storyRatingParts(verdict: StoryRating): RaterPart[] {
  const { fixFirst } = splitFixFirst(verdict);
  const parts: Draft[] = [{ key: "lead", label: "Overall score", numbered: false }];
  if (fixFirst.length > 0 || storyNoFixFirstLine(verdict)) parts.push({ key: "fix-first", label: "Fix first", numbered: true });
  if (storyQuestion(verdict) !== null) parts.push({ key: "question", label: "A question to weigh", numbered: true });
  parts.push({ key: "sub-scores", label: "Sub-scores", numbered: true });
  if (verdict.aimRead) parts.push({ key: "aim", label: "Against your aim", numbered: true });
  if (fixFirst.length > 0) {
    parts.push({ key: "all-notes", label: "All notes", numbered: true });
  } else {
    parts.push({ key: "working", label: "What's working", numbered: true });
    parts.push({ key: "suggestions", label: "Suggestions", numbered: true });
  }
  parts.push({ key: "closing", label: "Closing", numbered: false });
  return numbered(parts);
}

export const POEM_SCORE_AXES = [
  ["imagery", "Imagery"],
  ["rhythm", "Rhythm"],
  ["originality", "Originality"],
  ["emotion", "Emotion"],
  ["craft", "Craft"],
] as const;

export const STORY_SCORE_AXES = [
  ["prose", "Prose"],
  ["character", "Character"],
  ["plot", "Plot"],
  ["originality", "Originality"],
  ["emotion", "Emotion"],
  ["dialogue", "Dialogue"],
] as const;

export const AIM_VERDICT_WORDS = Object.freeze({ lands: "It does this", partly: "Partly there", "not-yet": "Not there yet" });
export const AIM_UNAVAILABLE =
  "The read against your aim didn't come through this time. Running the same text again keeps these scores and retries the read.";
export const AIM_FOOTNOTE = "Your aim doesn't change the scores. They're given without it.";
export const NO_FIX_FIRST = "This reading doesn't single out a change to make first.";
export const READ_AS_CHAPTER = "Read as one chapter of a longer work";
