/// Which end words of a poem are tinted, and in which rhyme family. Pure apart from the small
/// dispatcher, which only remembers what it last handed to the editor.

import { lastWordRange } from "../lastWordRange";
import type { RhymeFamily, RhymeTintSpan } from "../rhymeTint";
import type { DocLine } from "./docLines";
import { laneShowsRhyme, type LaneForm } from "./sheetLayout";

const FAMILIES: readonly RhymeFamily[] = ["a", "b", "c", "d", "e", "f", "g"];
const CAPITAL = /^[A-Z]$/;

/// The colour family of a rhyme letter: seven families, reused every seven letters (A, H, O and
/// V share one). Anything but one capital A to Z has none.
export function rhymeFamily(letter: string | null | undefined): RhymeFamily | null {
  if (typeof letter !== "string" || !CAPITAL.test(letter)) return null;
  return FAMILIES[(letter.charCodeAt(0) - 65) % FAMILIES.length] ?? null;
}

export type TintInputs = {
  gutterShows: boolean;
  /// The `rhymeColours` preference.
  rhymeColours: boolean;
  form: LaneForm;
  cells: ReadonlyArray<{ line: number; analysis: { rhymeLetter: string | null } }>;
  lines: readonly DocLine[];
};

/// The tint spans of the matched cells: the last word of each rhyming line, in its family. Tints
/// are drawn only while the gutter shows, rhyme colours are on and the lane has room for the
/// rhyme letter, so a colour never appears without the letter that explains it.
export function rhymeTintSpans({ gutterShows, rhymeColours, form, cells, lines }: TintInputs): RhymeTintSpan[] {
  if (!gutterShows || !rhymeColours || !laneShowsRhyme(form)) return [];
  const spans: RhymeTintSpan[] = [];
  for (const cell of cells) {
    const family = rhymeFamily(cell.analysis.rhymeLetter);
    const line = lines[cell.line - 1];
    if (family === null || line === undefined) continue;
    const word = lastWordRange(line.text);
    if (word !== null) spans.push({ from: line.pos + word.start, to: line.pos + word.end, family });
  }
  return spans;
}

export function tintSignature(spans: readonly RhymeTintSpan[]): string {
  return spans.map((span) => `${span.from}-${span.to}-${span.family}`).join("|");
}

/// Hands spans to the editor only when they differ from the last ones handed over, so that
/// recomputing on every resize or keystroke does not flood the editor with transactions. The
/// editor starts without tints, so an empty list is handed over only to clear earlier ones.
export function createTintDispatcher(apply: (spans: readonly RhymeTintSpan[]) => void): {
  update(spans: readonly RhymeTintSpan[]): void;
} {
  let last = "";
  return {
    update(spans) {
      const signature = tintSignature(spans);
      if (signature === last) return;
      last = signature;
      apply(spans);
    },
  };
}
