/// The rows of the per-word correction dialog: one per distinct word of a line. Pure.

import { ScansionWord, type ScannedWord } from "../../contract";

/// A correction the dialog has saved and the analysis does not show yet.
export type LocalCorrection = { syllables: number; overridden: boolean };

export type CorrectionRow = {
  word: string;
  /// The word lower-cased: the service keeps one correction per key.
  key: string;
  syllables: number;
  /// The small line under the word.
  sub: string;
  overridden: boolean;
};

export const MIN_SYLLABLES = 1;
export const MAX_SYLLABLES = 30;

export function correctionKey(word: string): string {
  return word.toLocaleLowerCase();
}

/// One row per word the service would accept as a correction, the first spelling of each word
/// only; a local correction wins over the analysed count until the next analysis arrives.
export function correctionRows(
  words: readonly ScannedWord[],
  local: ReadonlyMap<string, LocalCorrection>,
): CorrectionRow[] {
  const rows: CorrectionRow[] = [];
  const seen = new Set<string>();
  for (const scanned of words) {
    const parsed = ScansionWord.safeParse(scanned.word);
    if (!parsed.success) continue;
    const word = parsed.data;
    const key = correctionKey(word);
    if (seen.has(key)) continue;
    seen.add(key);
    const corrected = local.get(key);
    const overridden = corrected?.overridden ?? scanned.overridden;
    const sub = overridden ? "corrected" : scanned.unknown ? "not in dictionary" : scanned.stress;
    rows.push({ word, key, syllables: corrected?.syllables ?? scanned.syllables, sub, overridden });
  }
  return rows;
}

/// Whether a step of the stepper keeps the count within what the service accepts.
export function stepAllowed(count: number, step: 1 | -1): boolean {
  const next = count + step;
  return next >= MIN_SYLLABLES && next <= MAX_SYLLABLES;
}
