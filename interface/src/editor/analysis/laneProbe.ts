/// The widest content a gutter cell of the current analysis can hold, which the lane measures to
/// choose how much each cell shows. Pure.

import { abbreviateMeter } from "../../contract";

export type ProbeContent = {
  /// The longest syllable count, in digits.
  count: string;
  /// A wide capital when any line has a rhyme letter, else null.
  letter: string | null;
  /// The longest abbreviated meter, else null.
  meter: string | null;
};

type ProbeSource = { analysis: { syllables: number; rhymeLetter: string | null; meterHint: string | null } };

function longest(values: readonly string[]): string | null {
  return values.reduce<string | null>((best, value) => (best === null || value.length > best.length ? value : best), null);
}

export function probeContent(cells: readonly ProbeSource[]): ProbeContent {
  const counts = cells.map((cell) => String(cell.analysis.syllables));
  const meters = cells.flatMap((cell) => (cell.analysis.meterHint ? [abbreviateMeter(cell.analysis.meterHint)] : []));
  return {
    count: longest(counts) ?? "0",
    letter: cells.some((cell) => cell.analysis.rhymeLetter) ? "W" : null,
    meter: longest(meters),
  };
}
