/// Which lines of the two sides of a conflict differ, for the conflict panel's cards. Pure.

export type DiffLine = { index: number; text: string; changed: boolean };
export type LineDiff = { mine: DiffLine[]; theirs: DiffLine[] };

/// Beyond this many lines on either side the common-subsequence table (m × n counts) would cost
/// too much memory and time for a panel that only highlights lines, so lines are compared by
/// position instead.
export const POSITIONAL_DIFF_ABOVE = 1_200;

function linesOf(text: string): DiffLine[] {
  return text.split("\n").map((line, index) => ({ index, text: line, changed: true }));
}

function byPosition(mine: DiffLine[], theirs: DiffLine[]): void {
  for (const line of mine) line.changed = theirs[line.index]?.text !== line.text;
  for (const line of theirs) line.changed = mine[line.index]?.text !== line.text;
}

function bySubsequence(mine: DiffLine[], theirs: DiffLine[]): void {
  const m = mine.length;
  const n = theirs.length;
  const width = n + 1;
  const counts = new Uint32Array((m + 1) * width);
  for (let i = m - 1; i >= 0; i -= 1) {
    for (let j = n - 1; j >= 0; j -= 1) {
      counts[i * width + j] =
        mine[i]!.text === theirs[j]!.text
          ? counts[(i + 1) * width + j + 1]! + 1
          : Math.max(counts[(i + 1) * width + j]!, counts[i * width + j + 1]!);
    }
  }
  let i = 0;
  let j = 0;
  while (i < m && j < n) {
    if (mine[i]!.text === theirs[j]!.text) {
      mine[i]!.changed = false;
      theirs[j]!.changed = false;
      i += 1;
      j += 1;
    } else if (counts[(i + 1) * width + j]! >= counts[i * width + j + 1]!) {
      i += 1;
    } else {
      j += 1;
    }
  }
}

/// Both texts split into lines, each marked changed unless it belongs to the longest run of
/// lines the two sides share in order.
export function conflictLineDiff(mineText: string, theirsText: string): LineDiff {
  const mine = linesOf(mineText);
  const theirs = linesOf(theirsText);
  if (mine.length > POSITIONAL_DIFF_ABOVE || theirs.length > POSITIONAL_DIFF_ABOVE) byPosition(mine, theirs);
  else bySubsequence(mine, theirs);
  return { mine, theirs };
}
