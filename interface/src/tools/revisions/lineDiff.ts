/// A line-by-line comparison of two texts for the compare view. Pure.
///
/// Lines match when they are equal after curly quotes are straightened and trailing white space
/// is dropped; the output keeps each line as written. The common head and tail are matched
/// first, and the middle is aligned by longest common subsequence only while its table stays
/// within the cell budget, so small edits in long drafts stay cheap.

export const LINE_DIFF_CELL_BUDGET = 1_000_000;

export interface DiffLine {
  kind: "same" | "removed" | "added";
  text: string;
}

const splitLines = (text: string) => text.replace(/\r\n?/g, "\n").split("\n");

const normalised = (line: string) =>
  line
    .replace(/[\u2018\u2019\u02BC]/g, "'")
    .replace(/[\u201C\u201D]/g, '"')
    .replace(/\s+$/u, "");

export function lineDiff(before: string, after: string, budget: number = LINE_DIFF_CELL_BUDGET): DiffLine[] {
  const a = splitLines(before);
  const b = splitLines(after);
  const na = a.map(normalised);
  const nb = b.map(normalised);
  const out: DiffLine[] = [];

  let head = 0;
  while (head < a.length && head < b.length && na[head] === nb[head]) {
    out.push({ kind: "same", text: a[head]! });
    head += 1;
  }
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && na[a.length - 1 - tail] === nb[b.length - 1 - tail]) tail += 1;

  const p = a.length - head - tail;
  const m = b.length - head - tail;
  const removed = (i: number) => out.push({ kind: "removed", text: a[head + i]! });
  const added = (j: number) => out.push({ kind: "added", text: b[head + j]! });

  if (p * m > budget) {
    for (let i = 0; i < p; i += 1) removed(i);
    for (let j = 0; j < m; j += 1) added(j);
  } else {
    // lcs[i][j]: the longest common run of the middles from line i of `before` and j of `after`.
    const width = m + 1;
    const lcs = new Uint32Array((p + 1) * width);
    for (let i = p - 1; i >= 0; i -= 1) {
      for (let j = m - 1; j >= 0; j -= 1) {
        lcs[i * width + j] =
          na[head + i] === nb[head + j] ? lcs[(i + 1) * width + j + 1]! + 1 : Math.max(lcs[(i + 1) * width + j]!, lcs[i * width + j + 1]!);
      }
    }
    let i = 0;
    let j = 0;
    while (i < p && j < m) {
      if (na[head + i] === nb[head + j]) {
        out.push({ kind: "same", text: a[head + i]! });
        i += 1;
        j += 1;
      } else if (lcs[(i + 1) * width + j]! >= lcs[i * width + j + 1]!) {
        removed(i);
        i += 1;
      } else {
        added(j);
        j += 1;
      }
    }
    for (; i < p; i += 1) removed(i);
    for (; j < m; j += 1) added(j);
  }

  for (let k = a.length - tail; k < a.length; k += 1) out.push({ kind: "same", text: a[k]! });
  return out;
}

/// "Lines revised" (removed and added) and "Lines preserved" (same).
export function diffCounts(lines: readonly DiffLine[]): { revised: number; preserved: number } {
  const preserved = lines.filter((line) => line.kind === "same").length;
  return { revised: lines.length - preserved, preserved };
}
