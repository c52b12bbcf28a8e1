/// The short sentences the gutter, the correction dialog, the status line and the craft tabs
/// say about syllables.

import { laneShowsMeter, laneShowsRhyme, type LaneForm } from "./sheetLayout";
import { GUTTER_MAX_CHARS, GUTTER_MAX_LINES } from "./gutterLimit";

export const gutterLimitSentence = `The gutter reads up to ${GUTTER_MAX_LINES} lines (${GUTTER_MAX_CHARS.toLocaleString("en-US")} characters) at a time.`;

export function syllableCountLabel(n: number): string {
  return `${n} ${n === 1 ? "syllable" : "syllables"}`;
}

export function syllableCountSentence(word: string, n: number): string {
  return `${word}: ${syllableCountLabel(n)}.`;
}

export function noRhymeSentence(word: string): string {
  return `Nothing in the dictionary rhymes with “${word}” — a good problem for a poet.`;
}

export type CellLabelInput = {
  line: number;
  syllables: number;
  meterHint: string | null;
  rhymeLetter: string | null;
  form: LaneForm;
};

/// The accessible name of a gutter cell: it carries the letter and meter, which are hidden from
/// assistive technology where they are drawn.
export function gutterCellLabel({ line, syllables, meterHint, rhymeLetter, form }: CellLabelInput): string {
  let label = `Line ${line}: ${syllableCountLabel(syllables)}`;
  if (laneShowsMeter(form) && meterHint) label += `, ${meterHint}`;
  if (laneShowsRhyme(form) && rhymeLetter) label += `, rhyme ${rhymeLetter}`;
  return `${label} — open per-word correction`;
}
