/// Where the gutter's cells sit on the sheet, measuring again only the lines a change of the
/// document may have moved. Pure: the desk page gives the document, the matched cells and a way
/// to measure one line, and measures everything afresh when the sheet's width or fonts change.
///
/// A change leaves the top-level blocks it did not touch as they were (the same nodes), and a
/// line is laid out from the lines above it alone. So a line in the untouched blocks before the
/// change keeps its top, and a line inside the change is measured. The untouched blocks after it
/// keep their own heights, so their lines all moved as far as the first of them did: that one is
/// measured, and the rest follow it. A line that grew a row or a new line moves the whole poem
/// below it, which is then one measure, not one for every line.

import type { Node as ProseNode } from "prosemirror-model";

import type { GutterCell, MatchedCell } from "./docLines";

/// What the gutter measured last.
export type MeasuredTops = {
  /// The document the tops were measured in.
  readonly doc: ProseNode;
  /// How many visual lines that document had.
  readonly lineCount: number;
  /// Each measured cell's top, by its line number.
  readonly tops: ReadonlyMap<number, number>;
};

/// A line's top from the sheet's inner top edge, or null where the view cannot measure it (such
/// a line is measured again next time).
export type MeasureLine = (pos: number) => number | null;

/// The editor positions where the blocks shared by `before` and `after` end at the start and
/// begin again at the end, in `after`.
function untouchedEnds(before: ProseNode, after: ProseNode): { head: number; tail: number } {
  const shared = Math.min(before.childCount, after.childCount);
  let blocks = 0;
  let head = 0;
  while (blocks < shared && before.child(blocks) === after.child(blocks)) {
    head += after.child(blocks).nodeSize;
    blocks += 1;
  }
  let tail = after.content.size;
  for (let back = 1; back <= shared - blocks; back++) {
    const block = after.child(after.childCount - back);
    if (before.child(before.childCount - back) !== block) break;
    tail -= block.nodeSize;
  }
  return { head, tail };
}

/// The cells placed on the sheet, and what to remember for the next change. Without `last`
/// every cell is measured.
export function placeCells(
  doc: ProseNode,
  lineCount: number,
  cells: readonly MatchedCell[],
  last: MeasuredTops | null,
  measure: MeasureLine,
): { cells: GutterCell[]; measured: MeasuredTops } {
  const ends = last === null ? null : untouchedEnds(last.doc, doc);
  const shift = last === null ? 0 : lineCount - last.lineCount;
  const tops = new Map<number, number>();
  const placed: GutterCell[] = [];
  // How far the untouched lines after the change moved, once one of them is measured.
  let moved: number | null = null;
  for (const cell of cells) {
    let top: number | null | undefined;
    if (last !== null && ends !== null) {
      if (cell.pos < ends.head) top = last.tops.get(cell.line);
      else if (cell.pos >= ends.tail) {
        const was = last.tops.get(cell.line - shift);
        if (was !== undefined && moved !== null) top = was + moved;
        else if (was !== undefined) {
          top = measure(cell.pos);
          if (top !== null) moved = top - was;
        }
      }
    }
    if (top === undefined) top = measure(cell.pos);
    if (top !== null) tops.set(cell.line, top);
    placed.push({ line: cell.line, analysis: cell.analysis, top: top ?? 0 });
  }
  return { cells: placed, measured: { doc, lineCount, tops } };
}

/// The same cells in the same places: the lane has nothing new to draw.
export function sameCells(a: readonly GutterCell[], b: readonly GutterCell[]): boolean {
  return a.length === b.length && a.every((cell, i) => cell.line === b[i]!.line && cell.analysis === b[i]!.analysis && cell.top === b[i]!.top);
}
